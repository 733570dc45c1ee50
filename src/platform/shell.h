#pragma once
// Starting programs through the Windows shell.
#include <windows.h>

#include <shellapi.h>

#include <functional>
#include <string>

namespace platform {

// The record for an elevated start: "runas", no error dialog of the shell's own, no
// parameters member for an empty text, no folder for an empty text, a normal window.
// The texts must outlive the record.
SHELLEXECUTEINFOW ElevatedStartRecord(HWND owner, const std::wstring& file, const std::wstring& folder,
                                      const std::wstring& parameters);

// Starts the program elevated without waiting for it; true when the shell accepted it.
bool StartElevated(HWND owner, const std::wstring& file, const std::wstring& folder, const std::wstring& parameters);

// A path list for the shell's file operations: the text and one extra NUL, so the list
// ends with two.
std::wstring DoubleNulList(const std::wstring& path);

// Copies with the shell (its own progress window and error dialogs): existing files are
// replaced and missing folders created without asking. Returns the shell's result, 0 for
// success.
int ShellCopyFiles(HWND owner, const std::wstring& source, const std::wstring& target);
inline constexpr FILEOP_FLAGS kCopyFlags = FOF_NOCONFIRMATION | FOF_ALLOWUNDO | FOF_NOCONFIRMMKDIR;  // 0x0250

// Moves one file to the recycle bin, silently; the outcome is not looked at.
void RecycleFile(const std::wstring& path);
inline constexpr FILEOP_FLAGS kRecycleFlags =
    FOF_SILENT | FOF_NOCONFIRMATION | FOF_ALLOWUNDO | FOF_FILESONLY | FOF_NOCONFIRMMKDIR | FOF_NOERRORUI;  // 0x06D4

// The shell's plain "open" (Explorer, the web browser). Tests put a recorder in place.
// Returns 0 when the shell took the call (a recorded call counts as taken), else the code
// ShellExecute gave back (at most 32; see ShellErrorReason). The shell shows no box of its own.
struct ShellOpenCall {
  HWND owner;
  std::wstring verb, file, parameters, folder;
  int show;
};
int ShellOpen(const ShellOpenCall& call);
void SetShellOpenRecorder(std::function<void(const ShellOpenCall&)> recorder);

}  // namespace platform
