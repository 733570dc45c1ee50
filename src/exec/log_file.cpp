/*
 * Builds the proposed log name from a date and time, and the file's bytes from the log lines.
 */
#include "exec/log_file.h"

#include <cwchar>

#include "platform/utf8.h"

namespace exec {

std::wstring LogFileName(int year, int month, int day, int hour, int minute) {
  wchar_t stamp[32];
  // Zero-padded fields from year to minute make names sort by time: 2024, 3, 7, 9, 5 gives
  // 2024-03-07-0905.
  std::swprintf(stamp, 32, L"%04d-%02d-%02d-%02d%02d", year, month, day, hour, minute);
  return std::wstring(L"zhfWinMediforge-Log-") + stamp + L".txt";
}

std::string LogFileBytes(const std::vector<std::wstring>& lines) {
  std::string bytes = "\xEF\xBB\xBF";
  for (const std::wstring& line : lines) {
    bytes += platform::ToUtf8(line);
    bytes += "\r\n";
  }
  return bytes;
}

}  // namespace exec
