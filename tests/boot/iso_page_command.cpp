// Runs the ISO writer exactly as the ISO page does: the command line comes from the page's
// own code for option string A (folder source) or B (copied or unpacked files), and the
// writer runs in the ISO folder.
//   iso_page_command.exe A|B <program folder with Tools\mkisofs.exe> <ISO folder> <files folder>
#include <windows.h>

#include <cstdio>
#include <string>

#include "media/media_commands.h"

int wmain(int argc, wchar_t** argv) {
  if (argc != 5 || (std::wstring(argv[1]) != L"A" && std::wstring(argv[1]) != L"B")) {
    std::fwprintf(stderr, L"usage: iso_page_command A|B <program folder> <ISO folder> <files folder>\n");
    return 2;
  }
  std::wstring appDir = argv[2];
  if (appDir.back() != L'\\') appDir += L'\\';
  std::wstring command = media::MkisofsCommand(appDir, std::wstring(argv[1]) == L"A", argv[3], argv[4]);
  std::fwprintf(stdout, L"%ls\n", command.c_str());
  std::fflush(stdout);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, argv[3], &startup, &process)) {
    std::fwprintf(stderr, L"cannot start the writer: %lu\n", GetLastError());
    return 3;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 1;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return static_cast<int>(code);
}
