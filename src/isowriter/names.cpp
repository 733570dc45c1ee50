/*
 * Turns source names into identifiers that are unique within one directory, and encodes text for
 * the UDF side. Each name first becomes a candidate of its own, cleaned and cut; only then are the
 * candidates of a whole folder compared and clashes numbered, so numbering needs the complete set.
 * Two orders are at work: KeyCompare groups clashing identifiers, while IdentifierLess gives the
 * order in which the folder is finally sorted. They agree on which identifiers are equal, but not
 * on which comes first.
 */
#include "isowriter/names.h"

#include <algorithm>
#include <set>

namespace isowriter {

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
// Splits at the first dot, whereas cutting and numbering look for the last one. "x.tar.gz" is
// compared as "x" and "tar.gz", but numbered as "x.tar~1.gz".
SortParts PartsOf(std::string_view id) {
  const std::size_t dot = id.find('.');
  if (dot == std::string_view::npos) return {id, {}};
  return {id.substr(0, dot), id.substr(dot + 1)};
}
// The dot is added even without an extension, so "README", "README." and "README ." share the key
// "README.". Must stay in step with KeyCompare, because the search for a free number relies on
// both.
std::string OrderKey(std::string_view id) {
  const SortParts parts = PartsOf(id);
  return std::string(WithoutTrailingBlanks(parts.name)) + "." + std::string(WithoutTrailingBlanks(parts.extension));
}

// Bytes are compared unsigned, so UTF-8 bytes from 0x80 up sort after ASCII. A missing byte counts
// as a blank, which makes "A" and "A  " equal.
int PaddedCompare(std::string_view a, std::string_view b) {
  const std::size_t size = std::max(a.size(), b.size());
  for (std::size_t i = 0; i < size; ++i) {
    const unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : ' ';
    const unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : ' ';
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

// Compares the keys of two identifiers (OrderKey) without making them.
int KeyCompare(std::string_view a, std::string_view b) {
  const SortParts x = PartsOf(a), y = PartsOf(b);
  const std::string_view xn = WithoutTrailingBlanks(x.name), xe = WithoutTrailingBlanks(x.extension);
  const std::string_view yn = WithoutTrailingBlanks(y.name), ye = WithoutTrailingBlanks(y.extension);
  // Reads byte i of name, dot and extension as if they were joined; i must be below their total
  // length, as the loop ensures.
  auto at = [](std::string_view name, std::string_view extension, std::size_t i) -> unsigned {
    if (i < name.size()) return static_cast<unsigned char>(name[i]);
    return i == name.size() ? '.' : static_cast<unsigned char>(extension[i - name.size() - 1]);
  };
  const std::size_t sizeA = xn.size() + 1 + xe.size(), sizeB = yn.size() + 1 + ye.size();
  for (std::size_t i = 0; i < std::min(sizeA, sizeB); ++i) {
    const unsigned p = at(xn, xe, i), q = at(yn, ye, i);
    if (p != q) return p < q ? -1 : 1;
  }
  return sizeA < sizeB ? -1 : sizeA > sizeB ? 1 : 0;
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
  // No byte would be left for the base, so the extension gives way: "ab.txt" in 6 bytes becomes
  // "ab.t~1".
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
  // The extension survives only if it takes at most half the limit, dot included; otherwise the
  // end is simply cut. In 10 bytes, "longreport.txt" becomes "longre.txt".
  if (dot != std::string_view::npos && dot > 0 && name.size() - dot <= maxBytes / 2) {
    const std::string_view extension = name.substr(dot);
    return std::string(CutUtf8(name.substr(0, dot), maxBytes - extension.size())) + std::string(extension);
  }
  return std::string(CutUtf8(name, maxBytes));
}

}  // namespace

std::string LevelFourCandidate(std::string_view name, std::size_t maxBytes, bool upperCase) {
  // Cutting comes last, so the limit holds for the upper-case form, whatever its length in bytes.
  return CutKeepingExtension(WithoutControls(upperCase ? UpperCaseUtf8(name) : std::string(name)), maxBytes);
}

std::vector<std::pair<std::size_t, std::string>> NumberEqualIdentifiers(const std::vector<NameRequest>& candidates) {
  // Equal keys lie side by side in this order, each group in source order: the first of a
  // group keeps its form, the others are numbered. A folder of 200,000 entries costs an
  // index each here, not a map of its names.
  std::vector<std::uint32_t> order(candidates.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<std::uint32_t>(i);
  auto id = [&](std::uint32_t i) { return candidates[i].name; };
  std::stable_sort(order.begin(), order.end(),
                   [&](std::uint32_t a, std::uint32_t b) { return KeyCompare(id(a), id(b)) < 0; });
  std::set<std::string> numberedKeys;
  // Checks against every original candidate, by binary search in the sorted order, and against the
  // numbers already given out. For "a.txt", "a.txt" and "a~1.txt", the second therefore becomes
  // "a~2.txt".
  auto taken = [&](const std::string& candidate) {
    const auto at = std::lower_bound(order.begin(), order.end(), candidate, [&](std::uint32_t i, const std::string& c) {
      return KeyCompare(id(i), c) < 0;
    });
    return (at != order.end() && KeyCompare(id(*at), candidate) == 0) || numberedKeys.count(OrderKey(candidate));
  };
  std::vector<std::pair<std::size_t, std::string>> renamed;
  for (std::size_t k = 0; k < order.size();) {
    std::size_t end = k + 1;
    while (end < order.size() && KeyCompare(id(order[k]), id(order[end])) == 0) ++end;
    // Keeps counting across the group, so numbers already tried are not tried again for its later
    // members.
    unsigned number = 1;
    for (std::size_t m = k + 1; m < end; ++m) {
      const std::uint32_t i = order[m];
      std::string numbered;
      do {
        numbered = Numbered(id(i), candidates[i].maxBytes, number++);
      } while (!numbered.empty() && taken(numbered));
      // The number itself has outgrown the limit. NameIsoChildren turns this exception into an
      // error that names the folder.
      if (numbered.empty()) throw std::length_error("no room to tell equal names apart");
      numberedKeys.insert(OrderKey(numbered));
      renamed.emplace_back(i, std::move(numbered));
    }
    k = end;
  }
  // Back to rising index, because NameIsoChildren walks this list alongside the children in a
  // single pass.
  std::sort(renamed.begin(), renamed.end());
  return renamed;
}

std::vector<std::string> LevelFourIdentifiers(const std::vector<NameRequest>& requests, bool upperCase) {
  std::vector<std::string> result;
  for (const NameRequest& request : requests)
    result.push_back(LevelFourCandidate(request.name, request.maxBytes, upperCase));
  std::vector<NameRequest> candidates;
  // The requests look into result, so they are made only once it has stopped growing. Its strings
  // change only after the numbering has returned.
  for (std::size_t i = 0; i < requests.size(); ++i) candidates.push_back({result[i], requests[i].maxBytes});
  for (auto& [i, id] : NumberEqualIdentifiers(candidates)) result[i] = std::move(id);
  return result;
}

// "a.txt" precedes "a-b.txt" because the blank padding "a" is below '-'; a plain byte comparison
// would put them the other way round.
bool IdentifierLess(std::string_view a, std::string_view b) {
  const SortParts x = PartsOf(a), y = PartsOf(b);
  const int byName = PaddedCompare(x.name, y.name);
  return byName != 0 ? byName < 0 : PaddedCompare(x.extension, y.extension) < 0;
}

Bytes OstaCompressed(std::u32string_view text) {
  // A single character from U+0100 up switches the whole text to two-byte units: "é" gives 08 E9,
  // "€" gives 10 20 AC.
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
      // Beyond U+FFFF a character becomes a surrogate pair: U+1F600 leaves 0xF600, hence D83D and
      // DE00.
      unit(0xD800 + ((cp - 0x10000) >> 10));
      unit(0xDC00 + ((cp - 0x10000) & 0x3FF));
    }
  }
  return out;
}

// Text that is not empty needs a width of at least 2, for the compression id and the length byte.
void WriteDstring(Record record, std::size_t at, std::size_t width, std::u32string_view text) {
  Record field = record.Sub(at, width);
  for (std::size_t i = 0; i < width; ++i) field.U8(i, 0);
  if (text.empty()) return;
  Bytes bytes = OstaCompressed(text);
  // Compressed afresh each time, since losing the last wide character can halve the size. A width
  // of 32 leaves 31 bytes: the id and 30 narrow characters, or 15 two-byte units.
  while (bytes.size() > width - 1) {  // drop whole characters from the end
    text.remove_suffix(1);
    bytes = OstaCompressed(text);
  }
  field.Copy(0, bytes.data(), bytes.size());
  field.U8(width - 1, static_cast<unsigned>(bytes.size()));
}

}  // namespace isowriter
