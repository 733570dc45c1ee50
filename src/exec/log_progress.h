#pragma once
// Reads progress figures out of console output lines.
#include <optional>
#include <string>
#include <string_view>

namespace exec {

// Removes leading and trailing characters whose code is 32 or less.
std::wstring_view TrimControl(std::wstring_view text);

// A whole decimal number, with an optional sign; nothing for any other text.
std::optional<int> ParseWholeNumber(std::wstring_view text);

// "  12.34% done": the whole part of the number before the first "%", when that part has a
// "." in it. Nothing when the line has no such figure or it is not a whole number.
std::optional<int> PercentFromLine(std::wstring_view line);

// Disk formatting output: the number before "Prozent" and its trimmed text.
struct FormatProgress {
  int percent;
  std::wstring figure;
};
std::optional<FormatProgress> FormatProgressFromLine(std::wstring_view line);

}  // namespace exec
