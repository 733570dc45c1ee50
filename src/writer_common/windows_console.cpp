/*
 * Fetches the process's own command line as a list of UTF-8 strings and writes UTF-8 text to a
 * Windows handle. Both directions pass through UTF-16: the line is split before its parts are
 * converted, and text is widened before the handle decides between console output and code page
 * bytes.
 */
#include "writer_common/windows_console.h"

#include <cwchar>

#include "writer_common/text.h"
#include "writer_common/windows_files.h"

namespace writer {

std::optional<std::vector<std::string>> WindowsArguments() {
  const wchar_t* line = GetCommandLineW();
  const std::u16string units(line, line + wcslen(line));
  std::vector<std::u16string> split = SplitCommandLine(units);
  std::vector<std::string> args;
  // Index 0 is the program name. A line with nothing after it gives an empty list, which differs
  // from nullopt.
  for (std::size_t i = 1; i < split.size(); ++i) {
    const auto utf8 = Utf16ToUtf8(split[i]);
    if (!utf8) return std::nullopt;
    args.push_back(*utf8);
  }
  return args;
}

void PrintTo(HANDLE handle, const std::string& text) {
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return;
  std::wstring wide = Wide(text);
  DWORD mode = 0, put = 0;
  // GetConsoleMode succeeds only on a console, so its failure marks a pipe or file.
  if (GetConsoleMode(handle, &mode)) {
    WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &put, nullptr);
    return;
  }
  std::wstring crlf;
  for (wchar_t c : wide) {
    if (c == L'\n') crlf += L'\r';
    crlf += c;
  }
  // Without best fit: what the code page cannot show becomes "?", never another letter.
  const int size = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, crlf.data(), static_cast<int>(crlf.size()),
                                       nullptr, 0, nullptr, nullptr);
  // The length was passed explicitly, so size counts no terminating null.
  std::string ansi(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, crlf.data(), static_cast<int>(crlf.size()), ansi.data(), size,
                      nullptr, nullptr);
  WriteFile(handle, ansi.data(), static_cast<DWORD>(ansi.size()), &put, nullptr);
}

}  // namespace writer
