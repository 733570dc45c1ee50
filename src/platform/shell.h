#pragma once
// Starting programs through the Windows shell.
#include <windows.h>

#include <shellapi.h>

#include <string>

namespace platform {

// The record for an elevated start: "runas", no error dialog of the shell's own, no
// parameters member for an empty text, no folder for an empty text, a normal window.
// The texts must outlive the record.
SHELLEXECUTEINFOW ElevatedStartRecord(HWND owner, const std::wstring& file, const std::wstring& folder,
                                      const std::wstring& parameters);

// Starts the program elevated without waiting for it; true when the shell accepted it.
bool StartElevated(HWND owner, const std::wstring& file, const std::wstring& folder, const std::wstring& parameters);

}  // namespace platform
