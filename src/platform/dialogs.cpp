/*
 * Shows the system's message, file and folder dialogs behind a replaceable host. Callers reach the
 * host through a global pointer, which falls back to a built-in one when null. Opening and saving
 * share one routine that differs only in flags and the final system call. A cancelled or failed
 * file or folder dialog gives an empty optional, so callers can't tell the two apart.
 */
#include "platform/dialogs.h"

#include <commdlg.h>
#include <shlobj.h>

#include "platform/message_dialog.h"

namespace platform {
namespace {

DialogHost* g_host = nullptr;

std::optional<std::wstring> RunFileDialog(HWND owner, const FileDialogRequest& request, bool save) {
  std::wstring buffer(32768, L'\0');
  std::wstring initialDir;
  const DWORD attributes = GetFileAttributesW(request.initialPath.c_str());
  // An existing folder becomes the start folder; anything else is prefilled as the file name. A
  // path of 32768 characters or more is dropped, which keeps a terminating NUL in the buffer.
  if (!request.initialPath.empty() && attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
    initialDir = request.initialPath;
  else if (request.initialPath.size() < buffer.size())
    request.initialPath.copy(buffer.data(), request.initialPath.size());
  const std::wstring filter = FilterForSystem(request.filter);
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof(ofn);
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = filter.empty() ? nullptr : filter.c_str();
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = buffer.data();
  ofn.nMaxFile = static_cast<DWORD>(buffer.size());
  ofn.lpstrInitialDir = initialDir.empty() ? nullptr : initialDir.c_str();
  ofn.lpstrTitle = request.title.empty() ? nullptr : request.title.c_str();
  ofn.lpstrDefExt = request.defaultExt.empty() ? nullptr : request.defaultExt.c_str();
  ofn.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_NOCHANGEDIR;
  if (!save) ofn.Flags |= OFN_PATHMUSTEXIST | (request.mustExist ? OFN_FILEMUSTEXIST : 0);
  const BOOL ok = save ? GetSaveFileNameW(&ofn) : GetOpenFileNameW(&ofn);
  if (!ok) return std::nullopt;
  // Going through c_str cuts the result at the first NUL, without the buffer's unused tail.
  return std::wstring(buffer.c_str());
}

int CALLBACK BrowseCallback(HWND hwnd, UINT msg, LPARAM, LPARAM data) {
  // The start folder can be selected only once the dialog exists; TRUE says that data is a path
  // string, not an item list.
  if (msg == BFFM_INITIALIZED && data) SendMessageW(hwnd, BFFM_SETSELECTIONW, TRUE, data);
  return 0;
}

}  // namespace

DialogHost& Dialogs() {
  static SystemDialogs system;
  // The pointer is read at each call and not owned, so a host must outlive its use here.
  return g_host ? *g_host : system;
}

void SetDialogHost(DialogHost* host) { g_host = host; }

std::wstring FilterForSystem(const std::wstring& filter) {
  if (filter.empty()) return {};
  std::wstring out = filter;
  for (wchar_t& c : out)
    if (c == L'|') c = L'\0';
  // The list ends with an empty string: "Text|*.txt" (10 characters) becomes Text, NUL, *.txt,
  // NUL, NUL (12).
  out.push_back(L'\0');
  out.push_back(L'\0');
  return out;
}

MsgResult SystemDialogs::Message(HWND owner, const std::wstring& text, MsgKind kind, MsgButtons buttons) {
  return ShowMessageDialog(owner, text, kind, buttons);
}

std::optional<std::wstring> SystemDialogs::OpenFile(HWND owner, const FileDialogRequest& request) {
  return RunFileDialog(owner, request, false);
}

std::optional<std::wstring> SystemDialogs::SaveFile(HWND owner, const FileDialogRequest& request) {
  return RunFileDialog(owner, request, true);
}

std::optional<std::wstring> SystemDialogs::BrowseFolder(HWND owner, const std::wstring& startFolder) {
  wchar_t display[MAX_PATH] = {};
  BROWSEINFOW info{};
  info.hwndOwner = owner;
  info.pszDisplayName = display;
  info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE | BIF_EDITBOX | BIF_STATUSTEXT;
  info.lpfn = BrowseCallback;
  info.lParam = reinterpret_cast<LPARAM>(startFolder.c_str());
  PIDLIST_ABSOLUTE pidl = SHBrowseForFolderW(&info);
  if (!pidl) return std::nullopt;
  std::wstring path(32768, L'\0');
  const bool ok = SHGetPathFromIDListEx(pidl, path.data(), static_cast<DWORD>(path.size()), GPFIDL_DEFAULT);
  // The shell allocated the item list for the caller; freeing it before the check covers both
  // outcomes.
  CoTaskMemFree(pidl);
  if (!ok) return std::nullopt;
  return std::wstring(path.c_str());
}

}  // namespace platform
