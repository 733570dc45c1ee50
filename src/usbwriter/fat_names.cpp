#include "usbwriter/fat_names.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

#include "writer_common/bytes.h"
#include "writer_common/text.h"
#include "writer_common/windows_names.h"

namespace usbwriter {
namespace {

// Characters a short name may hold besides A-Z and 0-9 (fatgen103); other characters,
// letters beyond ASCII among them, become "_" in a basis name.
bool ShortNameCharacter(char32_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         (c < 0x80 && std::string_view("!#$%&'()-@^_`{}~").find(static_cast<char>(c)) != std::string_view::npos);
}
bool Lower(char32_t c) { return c >= 'a' && c <= 'z'; }
bool Upper(char32_t c) { return c >= 'A' && c <= 'Z'; }
char32_t Raise(char32_t c) { return Lower(c) ? c - 0x20 : c; }

}  // namespace

std::string LongNameProblem(std::string_view name) {
  if (std::string problem = writer::WindowsNameProblem(name); !problem.empty()) return problem;
  if (LongNameUnits(name).size() > 255) return "Der Name ist länger als 255 Zeichen, die FAT32 für einen Namen hat.";
  return {};
}

std::u16string LongNameUnits(std::string_view name) { return writer::Utf8ToUtf16(name); }

std::uint8_t ShortNameChecksum(const ShortName& name) {
  std::uint8_t sum = 0;
  for (char c : name) sum = static_cast<std::uint8_t>(((sum & 1) ? 0x80 : 0) + (sum >> 1) + static_cast<std::uint8_t>(c));
  return sum;
}

void PutLongEntry(std::uint8_t* at, std::u16string_view units, std::size_t slot, bool last, std::uint8_t checksum) {
  static constexpr int kOffsets[13] = {1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30};
  std::memset(at, 0, 32);
  at[0] = static_cast<std::uint8_t>(slot | (last ? 0x40 : 0));
  at[11] = 0x0F;
  at[13] = checksum;
  const std::size_t first = (slot - 1) * 13;
  for (std::size_t i = 0; i < 13; ++i) {
    const std::size_t k = first + i;
    // The name, then one NUL where it ends inside the entry, then 0xFFFF.
    const char16_t unit = k < units.size() ? units[k] : k == units.size() ? u'\0' : u'\xFFFF';
    writer::Record(at, 32).Le16(kOffsets[i], unit);
  }
}

std::u32string FoldedName(std::string_view name) {
  std::u32string folded = writer::DecodeUtf8(name).value_or(U"");
  for (char32_t& c : folded) c = writer::UpperCase(c);
  return folded;
}

std::optional<ShortNamer::Result> ShortNamer::AsItIs(std::string_view name) {
  const auto points = writer::DecodeUtf8(name);
  if (!points || points->empty() || points->front() == U'.') return std::nullopt;
  const std::size_t dot = points->find(U'.');
  const std::u32string_view all(*points);
  const std::u32string_view base = all.substr(0, dot);
  const std::u32string_view extension = dot == std::u32string_view::npos ? std::u32string_view() : all.substr(dot + 1);
  if (base.empty() || base.size() > 8 || extension.size() > 3) return std::nullopt;
  if (dot != std::u32string_view::npos && extension.empty()) return std::nullopt;  // "name."
  auto part = [](std::u32string_view text, bool& lower) {
    bool anyLower = false, anyUpper = false;
    for (char32_t c : text) {
      if (!ShortNameCharacter(Raise(c))) return false;
      anyLower = anyLower || Lower(c);
      anyUpper = anyUpper || Upper(c);
    }
    lower = anyLower && !anyUpper;
    return true;
  };
  bool lowerBase = false, lowerExtension = false;
  if (!part(base, lowerBase) || !part(extension, lowerExtension)) return std::nullopt;
  Result result;
  result.name.fill(' ');
  for (std::size_t i = 0; i < base.size(); ++i) result.name[i] = static_cast<char>(Raise(base[i]));
  for (std::size_t i = 0; i < extension.size(); ++i) result.name[8 + i] = static_cast<char>(Raise(extension[i]));
  // Mixed case within a part ("Setup") cannot be told by the flags: the long name keeps it.
  result.caseFlags = static_cast<std::uint8_t>((lowerBase ? 0x08 : 0) | (lowerExtension ? 0x10 : 0));
  return result;
}

void ShortNamer::Claim(std::string_view name) {
  if (const auto itself = AsItIs(name)) {
    taken_.insert(itself->name);
  } else if (const auto raised = writer::DecodeUtf8(name) ? AsItIs(writer::UpperCaseUtf8(name)) : std::nullopt) {
    // Windows finds an entry by its long name in upper case too: a short name equal to that
    // would name two entries.
    taken_.insert(raised->name);
  }
}

ShortNamer::Result ShortNamer::Assign(std::string_view name) {
  if (const auto itself = AsItIs(name)) return *itself;  // claimed in step 1, unique as names are
  // The basis name (fatgen103, "the basis-name generation algorithm"): upper case, blanks and
  // leading dots stripped, characters outside the short set as "_", up to 8 characters before
  // the last dot and 3 after it.
  std::u32string points = writer::DecodeUtf8(name).value_or(U"_");
  std::size_t start = 0;
  while (start < points.size() && points[start] == U'.') ++start;
  points.erase(0, start);
  const std::size_t lastDot = points.rfind(U'.');
  std::string base, extension;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const char32_t c = Raise(points[i]);
    if (c == U' ' || (c == U'.' && i != lastDot)) continue;
    if (i == lastDot) continue;
    const char shown = ShortNameCharacter(c) ? static_cast<char>(c) : '_';
    if (lastDot != std::u32string::npos && i > lastDot) {
      if (extension.size() < 3) extension += shown;
    } else if (base.size() < 8) {
      base += shown;
    }
  }
  if (base.empty()) base.push_back('_');
  ShortName basis;
  basis.fill(' ');
  std::memcpy(basis.data(), base.data(), base.size());
  std::memcpy(basis.data() + 8, extension.data(), extension.size());
  unsigned& tail = nextTail_.try_emplace(basis, 1).first->second;
  for (; tail <= 999999; ++tail) {
    std::string number(1, '~');
    number += std::to_string(tail);
    ShortName candidate = basis;
    const std::size_t keep = std::min(base.size(), 8 - number.size());
    std::fill(candidate.begin(), candidate.begin() + 8, ' ');
    std::memcpy(candidate.data(), base.data(), keep);
    std::memcpy(candidate.data() + keep, number.data(), number.size());
    if (taken_.insert(candidate).second) {
      ++tail;
      return {candidate, 0};
    }
  }
  throw std::length_error("no short name left");
}

}  // namespace usbwriter
