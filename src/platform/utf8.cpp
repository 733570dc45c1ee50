/*
 * Converts between wide text and UTF-8 one code point at a time, putting U+FFFD for what cannot be
 * decoded instead of failing. Both directions meet in a char32_t: ToUtf8 joins surrogate pairs and
 * hands the value to AppendUtf8, while FromUtf8 gathers the payload bits and hands the value to
 * AppendCodePoint. CompleteUtf8Length keeps no state, so a caller reading blocks carries the bytes
 * beyond the returned length over to the next block itself.
 */
#include "platform/utf8.h"

namespace platform {
void AppendCodePoint(std::wstring& out, char32_t cp) {
  if constexpr (sizeof(wchar_t) == 2) {
    if (cp >= 0x10000) {
      // U+1F600 leaves 0xF600 here: the upper bits, 0x3D, give 0xD83D and the lower ten, 0x200,
      // give 0xDE00.
      cp -= 0x10000;
      out.push_back(static_cast<wchar_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<wchar_t>(0xDC00 + (cp & 0x3FF)));
      return;
    }
  }
  out.push_back(static_cast<wchar_t>(cp));
}

namespace {

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    // U+20AC is split into 2, 0x02 and 0x2C and becomes E2 82 AC.
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

}  // namespace

std::string ToUtf8(std::wstring_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t cp = static_cast<char32_t>(text[i]);
    if constexpr (sizeof(wchar_t) == 2) {
      if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size()) {
        char32_t low = static_cast<char32_t>(text[i + 1]);
        if (low >= 0xDC00 && low <= 0xDFFF) {
          cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          ++i;
        } else {
          // Only the high half is replaced; the unit after it is read on its own in the next
          // round.
          cp = 0xFFFD;
        }
      } else if (cp >= 0xD800 && cp <= 0xDFFF) {
        cp = 0xFFFD;
      }
    }
    if (cp > 0x10FFFF) cp = 0xFFFD;
    AppendUtf8(out, cp);
  }
  return out;
}

std::wstring FromUtf8(std::string_view bytes) {
  std::wstring out;
  out.reserve(bytes.size());
  size_t i = 0;
  while (i < bytes.size()) {
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    int extra = 0;
    char32_t cp = 0;
    if (c < 0x80) {
      cp = c;
    } else if ((c & 0xE0) == 0xC0) {
      cp = c & 0x1F;
      extra = 1;
    } else if ((c & 0xF0) == 0xE0) {
      cp = c & 0x0F;
      extra = 2;
    } else if ((c & 0xF8) == 0xF0) {
      cp = c & 0x07;
      extra = 3;
    } else {
      out.push_back(static_cast<wchar_t>(0xFFFD));
      ++i;
      continue;
    }
    // A sequence cut short (by the end or by a byte that does not continue it) becomes one
    // U+FFFD; decoding goes on with the byte after its last continuation byte.
    int got = 0;
    while (got < extra && i + 1 + got < bytes.size() &&
           (static_cast<unsigned char>(bytes[i + 1 + got]) & 0xC0) == 0x80) {
      cp = (cp << 6) | (static_cast<unsigned char>(bytes[i + 1 + got]) & 0x3F);
      ++got;
    }
    if (got < extra) {
      out.push_back(static_cast<wchar_t>(0xFFFD));
      i += 1 + static_cast<size_t>(got);
      continue;
    }
    static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    // kMin holds the smallest value that needs this many continuation bytes: C0 80 decodes to 0,
    // below 0x80, so the overlong form becomes one U+FFFD.
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    AppendCodePoint(out, cp);
    i += 1 + extra;
  }
  return out;
}

size_t CompleteUtf8Length(std::string_view bytes) {
  // Only the last three bytes can belong to a sequence that is not complete yet.
  const size_t size = bytes.size();
  for (size_t back = 1; back <= 3 && back <= size; ++back) {
    const unsigned char c = static_cast<unsigned char>(bytes[size - back]);
    if ((c & 0xC0) == 0x80) continue;  // a continuation byte: look further back for its lead
    const size_t length = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 && c < 0xF0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 1;
    // With E2 82 at the end the lead stands two back but wants three bytes, so both stay out; once
    // AC follows, length equals back and everything counts.
    return length > back && length > 1 ? size - back : size;
  }
  // Reached on empty input or when all the bytes looked at are continuation bytes: nothing is held
  // back.
  return size;
}

}  // namespace platform
