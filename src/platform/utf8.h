#pragma once
// Conversion between wide text and UTF-8, without any Windows call.
#include <string>
#include <string_view>

namespace platform {

std::string ToUtf8(std::wstring_view text);
// Invalid sequences become U+FFFD.
std::wstring FromUtf8(std::string_view bytes);

// How many bytes from the start form whole sequences: a sequence cut off at the end (its
// rest still to come in the next block of a stream) is left out. Invalid bytes count as
// whole, so they are never held back.
size_t CompleteUtf8Length(std::string_view bytes);

// Appends one Unicode code point (a surrogate pair where wchar_t has 16 bits).
void AppendCodePoint(std::wstring& out, char32_t cp);

}  // namespace platform
