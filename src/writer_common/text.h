#pragma once
// Text as both writers take it: strict UTF-8, UTF-16 for Windows, upper case for names, and
// the command line split by the Windows rules.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace writer {

// Decodes UTF-8 strictly: no overlong forms, no surrogates, nothing above U+10FFFF.
std::optional<std::u32string> DecodeUtf8(std::string_view text);
std::string EncodeUtf8(std::u32string_view text);
// UTF-16 to UTF-8; nullopt for an unpaired surrogate.
std::optional<std::string> Utf16ToUtf8(std::u16string_view text);
std::u16string Utf8ToUtf16(std::string_view text);  // text must be valid UTF-8

// Unicode's simple upper-case mapping of a character of the Basic Multilingual Plane, as
// Windows' own case table compares names (one character for one: "ß" stays, "ǆ" and "ǅ" become
// "Ǆ", "ı" becomes "I"); characters beyond the plane stay as they are. The table is made by
// make_upper_case_table.py.
char32_t UpperCase(char32_t c);
std::string UpperCaseUtf8(std::string_view text);  // text must be valid UTF-8

// The longest start of a UTF-8 text of at most maxBytes bytes that ends on a character.
std::string_view CutUtf8(std::string_view text, std::size_t maxBytes);

// Splits a command line (program name first) as CommandLineToArgvW and the C runtime do:
// blanks and tabs separate; quotation marks group; 2n backslashes before a mark give n and
// the mark counts, 2n+1 give n and a literal mark; "" inside a quoted part is one mark.
// The program name ends at its closing mark or the first blank, backslashes as they are.
std::vector<std::u16string> SplitCommandLine(std::u16string_view line);

// One argument as a command line carries it so SplitCommandLine gives it back unchanged:
// as it is when it has no blank, tab or quotation mark; else in quotation marks, with the
// backslashes before a mark (and before the closing one) doubled.
std::u16string QuoteArgument(std::u16string_view argument);

}  // namespace writer
