// The stick writer's FAT names on any names of one folder: the 8.3 names stay unique, valid
// (upper case, allowed characters, blank padded), their case flags only where the long name
// is the 8.3 name in lower case; the long-name entries give every name back unchanged with the
// checksum of its 8.3 name; names the writer takes are unique without regard to case, and no
// 8.3 name is another entry's long name in upper case.
#include <cstring>
#include <map>
#include <set>
#include <string>

#include "fuzz_input.h"
#include "usbwriter/fat_names.h"
#include "writer_common/text.h"

namespace {

bool Allowed(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || std::strchr("!#$%&'()-@^_`{}~", c) != nullptr;
}

void CheckPart(const char* part, std::size_t width, bool mayBeEmpty) {
  std::size_t used = 0;
  while (used < width && part[used] != ' ') ++used;
  fuzz::Check(mayBeEmpty || used > 0, "an 8.3 name without a base");
  for (std::size_t i = 0; i < width; ++i) {
    if (i < used) fuzz::Check(Allowed(part[i]), "a character an 8.3 name may not hold");
    else fuzz::Check(part[i] == ' ', "a blank inside an 8.3 name");
  }
}

std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> names;
  std::set<std::u32string> folded;
  for (;;) {
    const size_t cut = bytes.find('\n');
    std::string name(bytes.substr(0, cut));
    // The writer takes only names FAT32 and Windows can keep, each once without regard to case.
    if (!name.empty() && writer::DecodeUtf8(name) && usbwriter::LongNameProblem(name).empty() &&
        folded.insert(usbwriter::FoldedName(name)).second)
      names.push_back(std::move(name));
    if (cut == std::string_view::npos) break;
    bytes.remove_prefix(cut + 1);
  }
  usbwriter::ShortNamer namer;
  for (const std::string& name : names) namer.Claim(name);
  std::map<std::string, const std::string*> shorts;  // 8.3 name: whose it is
  for (const std::string& name : names) {
    const usbwriter::ShortNamer::Result result = namer.Assign(name);
    const std::string text(result.name.data(), 11);
    fuzz::Check(shorts.emplace(text, &name).second, "two 8.3 names alike in one folder");
    CheckPart(result.name.data(), 8, false);
    CheckPart(result.name.data() + 8, 3, true);
    fuzz::Check((result.caseFlags & ~0x18) == 0, "a case flag other than 0x08 and 0x10");
    if (result.caseFlags) {
      // The flags show the long name exactly: its parts in lower case where flagged.
      std::string base = text.substr(0, 8), extension = text.substr(8);
      base.erase(base.find_last_not_of(' ') + 1);
      extension.erase(extension.find_last_not_of(' ') == std::string::npos ? 0 : extension.find_last_not_of(' ') + 1);
      if (result.caseFlags & 0x08) base = Lower(base);
      if (result.caseFlags & 0x10) extension = Lower(extension);
      const std::string shown = extension.empty() ? base : base + "." + extension;
      fuzz::Check(writer::UpperCaseUtf8(shown) == writer::UpperCaseUtf8(name), "the flags show another name");
      fuzz::Check((result.caseFlags & 0x08) == 0 || base == Lower(base), "a flagged base in upper case");
    }
    // The long-name entries, read back, give the name and the 8.3 name's checksum.
    const std::u16string units = usbwriter::LongNameUnits(name);
    fuzz::Check(!units.empty() && units.size() <= 255, "a long name out of FAT's bounds");
    const std::size_t slots = usbwriter::LongNameSlots(units.size());
    const std::uint8_t sum = usbwriter::ShortNameChecksum(result.name);
    std::u16string back;
    static constexpr int kOffsets[13] = {1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30};
    bool ended = false;
    for (std::size_t slot = 1; slot <= slots; ++slot) {
      std::uint8_t entry[32];
      usbwriter::PutLongEntry(entry, units, slot, slot == slots, sum);
      fuzz::Check(entry[0] == (slot | (slot == slots ? 0x40 : 0)) && entry[11] == 0x0F && entry[13] == sum &&
                      entry[26] == 0 && entry[27] == 0,
                  "a long-name entry's fixed fields");
      for (int offset : kOffsets) {
        const char16_t unit = static_cast<char16_t>(entry[offset] | entry[offset + 1] << 8);
        if (ended) {
          fuzz::Check(unit == 0xFFFF, "no filler after the name's end");
        } else if (unit == 0) {
          ended = true;
        } else {
          back += unit;
        }
      }
    }
    fuzz::Check(back == units, "the long-name entries give another name");
    fuzz::Check(writer::Utf16ToUtf8(back) == name, "the long name is not the source's name");
  }
  // Windows finds an entry by its long name in upper case: no other entry's 8.3 name is that.
  for (const std::string& name : names) {
    if (const auto raised = usbwriter::ShortNamer::AsItIs(writer::UpperCaseUtf8(name))) {
      const auto owner = shorts.find(std::string(raised->name.data(), 11));
      fuzz::Check(owner == shorts.end() || owner->second == &name, "an 8.3 name that is another entry's long name");
    }
  }
  return 0;
}
