#include "platform/shell.h"

namespace platform {

SHELLEXECUTEINFOW ElevatedStartRecord(HWND owner, const std::wstring& file, const std::wstring& folder,
                                      const std::wstring& parameters) {
  SHELLEXECUTEINFOW record{};
  record.cbSize = sizeof(record);
  record.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
  record.hwnd = owner;
  record.lpVerb = L"runas";
  record.lpFile = file.empty() ? nullptr : file.c_str();
  record.lpParameters = parameters.empty() ? nullptr : parameters.c_str();
  record.lpDirectory = folder.empty() ? nullptr : folder.c_str();
  record.nShow = SW_SHOWNORMAL;
  return record;
}

bool StartElevated(HWND owner, const std::wstring& file, const std::wstring& folder, const std::wstring& parameters) {
  SHELLEXECUTEINFOW record = ElevatedStartRecord(owner, file, folder, parameters);
  return ShellExecuteExW(&record) != FALSE;
}

}  // namespace platform
