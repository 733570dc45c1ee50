#include "isowriter/names.h"

#include <algorithm>
#include <map>
#include <set>

namespace isowriter {

std::optional<std::u32string> DecodeUtf8(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    int extra;
    char32_t cp;
    if (lead < 0x80) {
      extra = 0;
      cp = lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      extra = 1;
      cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      extra = 2;
      cp = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      extra = 3;
      cp = lead & 0x07;
    } else {
      return std::nullopt;
    }
    if (text.size() - i - 1 < static_cast<std::size_t>(extra)) return std::nullopt;
    for (int k = 1; k <= extra; ++k) {
      const unsigned char next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return std::nullopt;
      cp = (cp << 6) | (next & 0x3F);
    }
    if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
      return std::nullopt;
    out += cp;
    i += extra + 1;
  }
  return out;
}

std::string EncodeUtf8(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t cp : text) {
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

std::optional<std::string> Utf16ToUtf8(std::u16string_view text) {
  std::u32string points;
  points.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      if (i + 1 >= text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) return std::nullopt;
      points += 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
      return std::nullopt;
    } else {
      points += unit;
    }
  }
  return EncodeUtf8(points);
}

std::u16string Utf8ToUtf16(std::string_view text) {
  std::u16string out;
  for (char32_t cp : DecodeUtf8(text).value_or(U"")) {
    if (cp < 0x10000) {
      out += static_cast<char16_t>(cp);
    } else {
      out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    }
  }
  return out;
}

char32_t UpperCase(char32_t c) {
  if (c >= U'a' && c <= U'z') return c - 0x20;
  if ((c >= 0xE0 && c <= 0xFE && c != 0xF7)) return c - 0x20;  // Latin-1: à..þ except ÷
  if (c == 0xFF) return 0x178;                                  // ÿ
  if (c >= 0x100 && c <= 0x17F) {                                // Latin Extended-A, in pairs
    const bool oddPairs = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    if (oddPairs ? (c % 2 == 0) : (c % 2 == 1 && c != 0x131 && c != 0x138 && c != 0x149 && c != 0x17F))
      return c - 1;
    return c;
  }
  if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return c - 0x20;  // Greek α..ω (ς stays)
  if (c == 0x3C2) return 0x3A3;                                  // final sigma
  if (c >= 0x3AC && c <= 0x3AF) {                                // Greek letters with tonos
    static constexpr char32_t kUpper[] = {0x386, 0x388, 0x389, 0x38A};
    return kUpper[c - 0x3AC];
  }
  if (c == 0x3CC) return 0x38C;
  if (c == 0x3CD || c == 0x3CE) return c - 0x3F;
  if (c >= 0x430 && c <= 0x44F) return c - 0x20;  // Cyrillic а..я
  if (c >= 0x450 && c <= 0x45F) return c - 0x50;  // ѐ..џ
  return c;
}

std::string UpperCaseUtf8(std::string_view text) {
  std::u32string points = DecodeUtf8(text).value_or(U"");
  for (char32_t& c : points) c = UpperCase(c);
  return EncodeUtf8(points);
}

std::string_view CutUtf8(std::string_view text, std::size_t maxBytes) {
  if (text.size() <= maxBytes) return text;
  std::size_t end = maxBytes;
  // Step back over continuation bytes so the cut falls before a whole character.
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

namespace {

std::string_view WithoutTrailingBlanks(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// A directory orders its identifiers by name, then by extension (after the first dot), each
// padded with blanks: identifiers with equal keys cannot be told apart by that order.
struct SortParts {
  std::string_view name, extension;
};
SortParts PartsOf(std::string_view id) {
  const std::size_t dot = id.find('.');
  if (dot == std::string_view::npos) return {id, {}};
  return {id.substr(0, dot), id.substr(dot + 1)};
}
std::string OrderKey(std::string_view id) {
  const SortParts parts = PartsOf(id);
  return std::string(WithoutTrailingBlanks(parts.name)) + "." + std::string(WithoutTrailingBlanks(parts.extension));
}

int PaddedCompare(std::string_view a, std::string_view b) {
  const std::size_t size = std::max(a.size(), b.size());
  for (std::size_t i = 0; i < size; ++i) {
    const unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : ' ';
    const unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : ' ';
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

// Control characters have no place in an identifier; readers show them as they please.
std::string WithoutControls(std::string name) {
  for (char& c : name)
    if (static_cast<unsigned char>(c) < 0x20) c = '_';
  return name;
}

// "name~N.ext" within maxBytes, or empty when the limit leaves no room for it.
std::string Numbered(std::string_view candidate, std::size_t maxBytes, unsigned number) {
  std::string_view base = candidate;
  std::string_view extension;
  const std::size_t dot = candidate.rfind('.');
  if (dot != std::string_view::npos && dot > 0 && candidate.size() - dot <= 16) {
    base = candidate.substr(0, dot);
    extension = candidate.substr(dot);
  }
  std::string plain(1, '~');
  plain += std::to_string(number);
  std::string suffix = plain;
  suffix += extension;
  if (suffix.size() >= maxBytes) {
    if (plain.size() > maxBytes) return {};
    return std::string(CutUtf8(candidate, maxBytes - plain.size())) + plain;
  }
  return std::string(CutUtf8(base, maxBytes - suffix.size())) + suffix;
}

// A name too long for its record loses characters before its extension, so the kind of
// file still shows.
std::string CutKeepingExtension(std::string_view name, std::size_t maxBytes) {
  if (name.size() <= maxBytes) return std::string(name);
  const std::size_t dot = name.rfind('.');
  if (dot != std::string_view::npos && dot > 0 && name.size() - dot <= maxBytes / 2) {
    const std::string_view extension = name.substr(dot);
    return std::string(CutUtf8(name.substr(0, dot), maxBytes - extension.size())) + std::string(extension);
  }
  return std::string(CutUtf8(name, maxBytes));
}

}  // namespace

std::vector<std::string> LevelFourIdentifiers(const std::vector<NameRequest>& requests, bool upperCase) {
  std::vector<std::string> result(requests.size());
  std::map<std::string, std::vector<std::size_t>> byCandidate;
  for (std::size_t i = 0; i < requests.size(); ++i) {
    const std::string name = WithoutControls(upperCase ? UpperCaseUtf8(requests[i].name) : requests[i].name);
    result[i] = CutKeepingExtension(name, requests[i].maxBytes);
    byCandidate[OrderKey(result[i])].push_back(i);
  }
  // Identifiers that are unique as they are keep their form; the others are numbered, the
  // first of each group in source order keeping its own.
  std::set<std::string> taken;
  for (const auto& [key, members] : byCandidate) taken.insert(key);
  for (const auto& [key, members] : byCandidate) {
    unsigned number = 1;
    for (std::size_t k = 1; k < members.size(); ++k) {
      const std::size_t i = members[k];
      std::string numbered;
      do {
        numbered = Numbered(result[i], requests[i].maxBytes, number++);
      } while (!numbered.empty() && taken.count(OrderKey(numbered)));
      if (numbered.empty()) throw std::length_error("no room to tell equal names apart");
      taken.insert(OrderKey(numbered));
      result[i] = numbered;
    }
  }
  return result;
}

bool IdentifierLess(std::string_view a, std::string_view b) {
  const SortParts x = PartsOf(a), y = PartsOf(b);
  const int byName = PaddedCompare(x.name, y.name);
  return byName != 0 ? byName < 0 : PaddedCompare(x.extension, y.extension) < 0;
}

Bytes OstaCompressed(std::u32string_view text) {
  const bool narrow = std::all_of(text.begin(), text.end(), [](char32_t c) { return c < 0x100; });
  Bytes out{static_cast<std::uint8_t>(narrow ? 8 : 16)};
  for (char32_t cp : text) {
    if (narrow) {
      out.push_back(static_cast<std::uint8_t>(cp));
      continue;
    }
    auto unit = [&out](char32_t u) {
      out.push_back(static_cast<std::uint8_t>(u >> 8));
      out.push_back(static_cast<std::uint8_t>(u));
    };
    if (cp < 0x10000) {
      unit(cp);
    } else {
      unit(0xD800 + ((cp - 0x10000) >> 10));
      unit(0xDC00 + ((cp - 0x10000) & 0x3FF));
    }
  }
  return out;
}

void WriteDstring(Record record, std::size_t at, std::size_t width, std::u32string_view text) {
  Record field = record.Sub(at, width);
  for (std::size_t i = 0; i < width; ++i) field.U8(i, 0);
  if (text.empty()) return;
  Bytes bytes = OstaCompressed(text);
  while (bytes.size() > width - 1) {  // drop whole characters from the end
    text.remove_suffix(1);
    bytes = OstaCompressed(text);
  }
  field.Copy(0, bytes.data(), bytes.size());
  field.U8(width - 1, static_cast<unsigned>(bytes.size()));
}

}  // namespace isowriter
