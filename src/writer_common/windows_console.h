#pragma once
// The front ends' shape on Windows: the command line split from GetCommandLineW, and the
// text both writers print, on a console as it is and to a pipe or file in the ANSI code
// page, which is how the program that started them reads it.
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace writer {

// The arguments after the program name, as UTF-8; nothing when one is not valid Unicode.
std::optional<std::vector<std::string>> WindowsArguments();

void PrintTo(HANDLE handle, const std::string& utf8);

}  // namespace writer
