#include "platform/xml_encoding.h"

#include <array>
#include <initializer_list>
#include <utility>

#include "platform/utf8.h"

namespace platform {
namespace {

enum class Encoding { Utf8, Utf16Le, Utf16Be, Ascii, Latin1, Latin9, Windows1252 };

// Windows-1252 from 0x80 to 0x9F; 0 marks the five bytes the code page leaves undefined.
constexpr std::array<char16_t, 32> kWindows1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

wchar_t Lower(wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c; }

bool SameName(std::wstring_view a, std::wstring_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

bool IsSpace(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }

// The encoding named in the declaration at the start of the text: empty when there is no
// declaration or it names none; nothing when the declaration is broken.
std::optional<std::wstring> DeclaredEncoding(std::wstring_view text) {
  if (text.substr(0, 5) != L"<?xml" || text.size() < 6 || !IsSpace(text[5])) return std::wstring();
  const size_t end = text.find(L"?>");
  if (end == std::wstring_view::npos) return std::nullopt;
  const std::wstring_view inner = text.substr(5, end - 5);
  size_t at = 0;
  for (;;) {
    while (at < inner.size() && IsSpace(inner[at])) ++at;
    if (at == inner.size()) return std::wstring();
    const size_t nameStart = at;
    while (at < inner.size() && !IsSpace(inner[at]) && inner[at] != L'=') ++at;
    const std::wstring_view name = inner.substr(nameStart, at - nameStart);
    while (at < inner.size() && IsSpace(inner[at])) ++at;
    if (at == inner.size() || inner[at] != L'=') return std::nullopt;
    ++at;
    while (at < inner.size() && IsSpace(inner[at])) ++at;
    if (at == inner.size() || (inner[at] != L'"' && inner[at] != L'\'')) return std::nullopt;
    const wchar_t quote = inner[at++];
    const size_t close = inner.find(quote, at);
    if (close == std::wstring_view::npos) return std::nullopt;
    if (name == L"encoding") return std::wstring(inner.substr(at, close - at));
    at = close + 1;
  }
}

// The names and aliases each encoding is declared with (the registered ones and the usual
// spellings of other programs), compared without regard to case.
struct EncodingNames {
  Encoding encoding;
  std::initializer_list<const wchar_t*> names;
};
const EncodingNames kEncodingNames[] = {
    {Encoding::Utf8, {L"UTF-8", L"UTF8", L"UTF_8", L"csUTF8", L"unicode-1-1-utf-8"}},
    {Encoding::Ascii,
     {L"US-ASCII", L"ASCII", L"US_ASCII", L"ANSI_X3.4-1968", L"ANSI_X3.4-1986", L"iso-ir-6", L"ISO_646.irv:1991",
      L"ISO646-US", L"us", L"IBM367", L"cp367", L"csASCII"}},
    {Encoding::Latin1,
     {L"ISO-8859-1", L"ISO_8859-1", L"ISO_8859-1:1987", L"ISO8859-1", L"ISO8859_1", L"ISO88591", L"latin1",
      L"latin-1", L"l1", L"IBM819", L"CP819", L"csISOLatin1", L"iso-ir-100"}},
    {Encoding::Latin9,
     {L"ISO-8859-15", L"ISO_8859-15", L"ISO8859-15", L"ISO8859_15", L"ISO885915", L"Latin-9", L"latin9", L"l9",
      L"csISO885915"}},
    {Encoding::Windows1252, {L"windows-1252", L"cp1252", L"x-cp1252", L"cswindows1252", L"windows1252"}},
    {Encoding::Utf16Le, {L"UTF-16", L"UTF-16LE", L"UTF16", L"UTF16LE"}},  // for UTF-16 the byte order mark tells which
    {Encoding::Utf16Be, {L"UTF-16BE", L"UTF16BE"}},
};

// The encoding a declared name stands for, among those this reader takes.
std::optional<Encoding> Named(std::wstring_view name) {
  for (const EncodingNames& entry : kEncodingNames)
    for (const wchar_t* known : entry.names)
      if (SameName(name, known)) return entry.encoding;
  return std::nullopt;
}

bool IsPlainUtf16Name(std::wstring_view name) { return SameName(name, L"UTF-16") || SameName(name, L"UTF16"); }

std::optional<std::wstring> StrictUtf8(std::string_view bytes) {
  std::wstring text = FromUtf8(bytes);
  // Every malformed sequence became U+FFFD: the bytes are valid when the text gives them back.
  if (ToUtf8(text) != bytes) return std::nullopt;
  return text;
}

std::optional<std::wstring> Utf16(std::string_view bytes, bool bigEndian) {
  if (bytes.size() % 2 != 0) return std::nullopt;
  std::wstring text;
  text.reserve(bytes.size() / 2);
  for (size_t i = 0; i < bytes.size(); i += 2) {
    const auto first = static_cast<unsigned char>(bytes[i]), second = static_cast<unsigned char>(bytes[i + 1]);
    text.push_back(static_cast<wchar_t>(bigEndian ? (first << 8 | second) : (second << 8 | first)));
  }
  // Surrogates only in pairs, high then low.
  for (size_t i = 0; i < text.size(); ++i) {
    const wchar_t c = text[i];
    if (c >= 0xDC00 && c <= 0xDFFF) return std::nullopt;
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 1 == text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) return std::nullopt;
      ++i;
    }
  }
  std::wstring out;
  for (size_t i = 0; i < text.size(); ++i) {  // as code points, so that 32-bit wchar_t holds them whole
    const char32_t c = static_cast<char16_t>(text[i]);
    if (c >= 0xD800 && c <= 0xDBFF) {
      AppendCodePoint(out, 0x10000 + ((c - 0xD800) << 10) + (static_cast<char16_t>(text[++i]) - 0xDC00));
    } else {
      out.push_back(static_cast<wchar_t>(c));
    }
  }
  return out;
}

// ISO-8859-15 differs from ISO-8859-1 in these eight places.
constexpr std::pair<unsigned char, char16_t> kLatin9Differences[] = {
    {0xA4, 0x20AC}, {0xA6, 0x0160}, {0xA8, 0x0161}, {0xB4, 0x017D},
    {0xB8, 0x017E}, {0xBC, 0x0152}, {0xBD, 0x0153}, {0xBE, 0x0178}};

std::optional<std::wstring> SingleByte(std::string_view bytes, Encoding encoding) {
  std::wstring text;
  text.reserve(bytes.size());
  for (const char byte : bytes) {
    const auto c = static_cast<unsigned char>(byte);
    char16_t mapped = c;
    if (encoding == Encoding::Ascii && c >= 0x80) return std::nullopt;
    if (encoding == Encoding::Windows1252 && c >= 0x80 && c <= 0x9F) {
      mapped = kWindows1252High[c - 0x80];
      if (mapped == 0) return std::nullopt;
    }
    if (encoding == Encoding::Latin9)
      for (const auto& [from, to] : kLatin9Differences)
        if (c == from) mapped = to;
    text.push_back(static_cast<wchar_t>(mapped));
  }
  return text;
}

}  // namespace

std::optional<std::wstring> DecodeXmlBytes(std::string_view bytes) {
  const bool utf8Mark = bytes.substr(0, 3) == "\xEF\xBB\xBF";
  const bool littleMark = bytes.substr(0, 2) == "\xFF\xFE";
  const bool bigMark = bytes.substr(0, 2) == "\xFE\xFF";
  if (littleMark || bigMark) {
    std::optional<std::wstring> text = Utf16(bytes.substr(2), bigMark);
    if (!text) return std::nullopt;
    const std::optional<std::wstring> declared = DeclaredEncoding(*text);
    if (!declared) return std::nullopt;
    if (!declared->empty()) {
      const std::optional<Encoding> named = Named(*declared);
      const bool fits = named && (IsPlainUtf16Name(*declared) || (*named == Encoding::Utf16Le && littleMark) ||
                                  (*named == Encoding::Utf16Be && bigMark));
      if (!fits) return std::nullopt;
    }
    return text;
  }
  if (utf8Mark) bytes.remove_prefix(3);
  // Without a byte order mark the declaration is plain ASCII whatever follows it.
  std::wstring head;
  for (size_t i = 0; i < bytes.size() && i < 1024; ++i) head.push_back(static_cast<wchar_t>(static_cast<unsigned char>(bytes[i])));
  const std::optional<std::wstring> declared = DeclaredEncoding(head);
  if (!declared) return std::nullopt;
  const std::optional<Encoding> named = declared->empty() ? Encoding::Utf8 : Named(*declared);
  if (!named) return std::nullopt;
  switch (*named) {
    case Encoding::Utf8: return StrictUtf8(bytes);
    case Encoding::Ascii:
    case Encoding::Latin1:
    case Encoding::Latin9:
    case Encoding::Windows1252: return utf8Mark ? std::nullopt : SingleByte(bytes, *named);
    case Encoding::Utf16Le:
    case Encoding::Utf16Be: break;  // declared without its byte order mark: the bytes say otherwise
  }
  return std::nullopt;
}

}  // namespace platform
