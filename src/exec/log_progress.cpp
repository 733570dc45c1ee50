/*
 * Turns one line of console output into a percentage, or into nothing when it has no usable
 * figure. Nothing is kept between calls.
 */
#include "exec/log_progress.h"

namespace exec {

std::wstring_view TrimControl(std::wstring_view text) {
  while (!text.empty() && text.front() <= L' ') text.remove_prefix(1);
  while (!text.empty() && text.back() <= L' ') text.remove_suffix(1);
  return text;
}

std::optional<int> ParseWholeNumber(std::wstring_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == L'+' || text.front() == L'-')) {
    negative = text.front() == L'-';
    text.remove_prefix(1);
  }
  // At most nine digits, so the value cannot overflow a 32-bit int; leading zeros count towards
  // the nine.
  if (text.empty() || text.size() > 9) return std::nullopt;
  int value = 0;
  for (wchar_t c : text) {
    if (c < L'0' || c > L'9') return std::nullopt;
    value = value * 10 + (c - L'0');
  }
  return negative ? -value : value;
}

std::optional<int> PercentFromLine(std::wstring_view line) {
  // Looked for in every line of the log, most of which have none: a plain loop.
  size_t percent = 0;
  while (percent < line.size() && line[percent] != L'%') ++percent;
  if (percent == line.size()) return std::nullopt;
  const std::wstring_view before = TrimControl(line.substr(0, percent));
  const size_t dot = before.find(L'.');
  if (dot == std::wstring_view::npos) return std::nullopt;
  // "  12.34% done" is cut to "12.34" and then to "12". "Step 12.34%" gives nothing, as "Step 12"
  // is not a number.
  return ParseWholeNumber(TrimControl(before.substr(0, dot)));
}

std::optional<FormatProgress> FormatProgressFromLine(std::wstring_view line) {
  const size_t at = line.find(L"Prozent");
  if (at == std::wstring_view::npos) return std::nullopt;
  // The number must stand alone before the word: "  45 Prozent" gives 45, "Noch 45 Prozent" gives
  // nothing.
  const std::wstring_view figure = TrimControl(line.substr(0, at));
  const auto percent = ParseWholeNumber(figure);
  if (!percent) return std::nullopt;
  // The figure is copied because the view points into the caller's line.
  return FormatProgress{*percent, std::wstring(figure)};
}

}  // namespace exec
