// The ISO writer's name rules on any names: level-4 identifiers are told apart by the
// directory's order, within their limit, whole UTF-8, free of control characters and, when
// asked, without lower-case letters; OSTA compressed Unicode gives back the name it was made
// from.
#include <algorithm>
#include <set>

#include "fuzz_input.h"
#include "isowriter/iso9660.h"
#include "isowriter/names.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const bool upper = data[0] & 1;
  const bool rockRidge = data[0] & 2;
  std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  std::vector<isowriter::NameRequest> requests;
  std::set<std::string> names;
  for (;;) {
    const size_t cut = bytes.find('\n');
    const std::string name(bytes.substr(0, cut));
    if (!name.empty() && isowriter::DecodeUtf8(name)) {
      const auto [kept, isNew] = names.insert(name);  // the requests look at the set's copy
      const isowriter::RecordPlan plan = isowriter::PlanRecord(rockRidge, name.size());
      if (isNew) requests.push_back({*kept, plan.maxIdentifier});
    }
    if (cut == std::string_view::npos) break;
    bytes.remove_prefix(cut + 1);
  }
  if (requests.empty()) return 0;

  std::vector<std::string> ids;
  try {
    ids = isowriter::LevelFourIdentifiers(requests, upper);
  } catch (const std::length_error&) {
    return 0;  // more equal names than numbers fit: the writer reports it
  }
  std::vector<std::string> sorted = ids;
  std::sort(sorted.begin(), sorted.end(), isowriter::IdentifierLess);
  for (size_t i = 1; i < sorted.size(); ++i)
    fuzz::Check(isowriter::IdentifierLess(sorted[i - 1], sorted[i]), "two identifiers are equal in the order");
  for (size_t i = 0; i < ids.size(); ++i) {
    fuzz::Check(!ids[i].empty(), "an empty identifier");
    for (char c : ids[i]) fuzz::Check(static_cast<unsigned char>(c) >= 0x20, "a control character");
    fuzz::Check(ids[i].size() <= requests[i].maxBytes, "an identifier is longer than its record allows");
    fuzz::Check(isowriter::DecodeUtf8(ids[i]).has_value(), "an identifier is cut inside a character");
    if (upper)
      for (char c : ids[i]) fuzz::Check(!(c >= 'a' && c <= 'z'), "a lower-case letter in upper case");
  }

  for (const auto& request : requests) {
    const std::u32string points = *isowriter::DecodeUtf8(request.name);
    const isowriter::Bytes osta = isowriter::OstaCompressed(points);
    std::u32string back;
    if (osta[0] == 8) {
      for (size_t i = 1; i < osta.size(); ++i) back += osta[i];
    } else {
      fuzz::Check(osta[0] == 16 && osta.size() % 2 == 1, "a 16-bit name of odd length");
      std::u16string units;
      for (size_t i = 1; i < osta.size(); i += 2) units += static_cast<char16_t>(osta[i] << 8 | osta[i + 1]);
      back = *isowriter::DecodeUtf8(*isowriter::Utf16ToUtf8(units));
    }
    fuzz::Check(back == points, "OSTA compressed Unicode does not give the name back");
  }
  return 0;
}
