/*
 * Converts text between UTF-8, UTF-16 and code points, and splits and quotes Windows-style command
 * lines. Conversions go through code points, so the validity rules sit in the decoders and the
 * encoder trusts its input. Malformed text gives nullopt from the decoders, but an empty string
 * from the functions that return plain strings.
 */
#include "writer_common/text.h"

#include <algorithm>
#include <iterator>

#include "writer_common/upper_case_table.h"

namespace writer {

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
    // Refuses overlong forms, values past the Unicode range and surrogates: E0 80 80 would decode
    // to 0, which is below 0x800.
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
      // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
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
  // Malformed input yields an empty result, so a caller that must tell it from empty text has to
  // decode first.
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
  // The last run that starts at or before c.
  const auto& runs = upper_case_table::kRuns;
  // Finds the first run starting after c, so the one before it is the only candidate. This needs
  // the runs sorted by `first`.
  const auto* run = std::upper_bound(std::begin(runs), std::end(runs), c,
                                     [](char32_t code, const upper_case_table::Run& r) { return code < r.first; });
  if (c > 0xFFFF || run == std::begin(runs)) return c;
  --run;
  // A run covers only every `step`-th code: with step 2, the codes at odd distances from `first`
  // stay unchanged.
  if (c > run->last || (c - run->first) % run->step != 0) return c;
  return static_cast<char16_t>(c + run->delta);
}

std::string UpperCaseUtf8(std::string_view text) {
  std::u32string points = DecodeUtf8(text).value_or(U"");
  for (char32_t& c : points) c = UpperCase(c);
  return EncodeUtf8(points);
}

std::string_view CutUtf8(std::string_view text, std::size_t maxBytes) {
  if (text.size() <= maxBytes) return text;
  // Here maxBytes is below the size, so text[end] exists. Cutting "aé" (61 C3 A9) to 2 bytes lands
  // on A9, steps back to C3 and keeps "a".
  std::size_t end = maxBytes;
  // Step back over continuation bytes so the cut falls before a whole character.
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

// The program name has its own rule: backslashes are literal and a quote simply ends it. The
// result holds at least this element, even for an empty line.
std::vector<std::u16string> SplitCommandLine(std::u16string_view line) {
  std::vector<std::u16string> args;
  std::size_t i = 0;
  std::u16string program;
  if (i < line.size() && line[i] == u'"') {
    ++i;
    while (i < line.size() && line[i] != u'"') program += line[i++];
    if (i < line.size()) ++i;
  } else {
    while (i < line.size() && line[i] != u' ' && line[i] != u'\t') program += line[i++];
  }
  args.push_back(program);
  for (;;) {
    while (i < line.size() && (line[i] == u' ' || line[i] == u'\t')) ++i;
    if (i >= line.size()) return args;
    std::u16string arg;
    bool inQuotes = false;
    while (i < line.size()) {
      const char16_t c = line[i];
      if (c == u'\\') {
        std::size_t run = 0;
        while (i < line.size() && line[i] == u'\\') ++run, ++i;
        const bool markFollows = i < line.size() && line[i] == u'"';
        // Backslashes are special only before a quote: two give one backslash and the quote then
        // toggles quoting; three give one backslash and a literal quote.
        arg.append(markFollows ? run / 2 : run, u'\\');
        if (markFollows && run % 2 == 1) {
          arg += u'"';
          ++i;
        }
      } else if (c == u'"') {
        // A doubled quote inside quotes stands for one quote and leaves the quoting on.
        if (inQuotes && i + 1 < line.size() && line[i + 1] == u'"') {
          arg += u'"';
          i += 2;
        } else {
          inQuotes = !inQuotes;
          ++i;
        }
      } else if (!inQuotes && (c == u' ' || c == u'\t')) {
        break;
      } else {
        arg += c;
        ++i;
      }
    }
    args.push_back(std::move(arg));
  }
}

// The counterpart of SplitCommandLine for arguments after the program name. An empty argument is
// quoted too, since it would otherwise vanish between the spaces.
std::u16string QuoteArgument(std::u16string_view argument) {
  if (!argument.empty() && argument.find_first_of(u" \t\"") == std::u16string_view::npos) return std::u16string(argument);
  std::u16string quoted(1, u'"');
  std::size_t backslashes = 0;
  for (char16_t c : argument) {
    if (c == u'\\') {
      ++backslashes;
      continue;
    }
    // One backslash before a quote becomes three, which the splitter halves to one and reads as a
    // literal quote.
    quoted.append(c == u'"' ? 2 * backslashes + 1 : backslashes, u'\\');
    backslashes = 0;
    quoted += c;
  }
  // Trailing backslashes are doubled so that the closing quote is not taken as escaped.
  quoted.append(2 * backslashes, u'\\');
  quoted += u'"';
  return quoted;
}

}  // namespace writer
