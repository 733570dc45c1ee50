/*
 * Fills the shell's parameter records for elevated starts, copies and deletes, and passes plain
 * opens to ShellExecuteW. The records hold bare pointers into strings, so each string has to live
 * until the shell call returns. ShellOpen first looks at a process-wide recorder, and when one is
 * set, the call ends there and nothing is started.
 */
#include "platform/shell.h"

namespace platform {

SHELLEXECUTEINFOW ElevatedStartRecord(HWND owner, const std::wstring& file, const std::wstring& folder,
                                      const std::wstring& parameters) {
  SHELLEXECUTEINFOW record{};
  record.cbSize = sizeof(record);
  // SEE_MASK_NOASYNC makes the shell finish the start before the call returns, so the calling
  // thread may end or go without a message loop afterwards.
  record.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
  record.hwnd = owner;
  record.lpVerb = L"runas";
  record.lpFile = file.empty() ? nullptr : file.c_str();
  record.lpParameters = parameters.empty() ? nullptr : parameters.c_str();
  record.lpDirectory = folder.empty() ? nullptr : folder.c_str();
  record.nShow = SW_SHOWNORMAL;
  return record;
}

// Also false when the user refuses the elevation prompt.
bool StartElevated(HWND owner, const std::wstring& file, const std::wstring& folder, const std::wstring& parameters) {
  SHELLEXECUTEINFOW record = ElevatedStartRecord(owner, file, folder, parameters);
  return ShellExecuteExW(&record) != FALSE;
}

std::wstring DoubleNulList(const std::wstring& path) {
  std::wstring list = path;
  list.push_back(L'\0');  // c_str() adds the second
  return list;
}

int ShellCopyFiles(HWND owner, const std::wstring& source, const std::wstring& target) {
  // Named variables, not temporaries: op keeps only the pointers, and SHFileOperationW reads them
  // later.
  const std::wstring from = DoubleNulList(source), to = DoubleNulList(target);
  SHFILEOPSTRUCTW op{};
  op.hwnd = owner;
  op.wFunc = FO_COPY;
  op.pFrom = from.c_str();
  op.pTo = to.c_str();
  op.fFlags = kCopyFlags;
  const int result = SHFileOperationW(&op);
  // The shell reports a copy the user cancelled in its dialog as a success.
  if (result == 0 && op.fAnyOperationsAborted) return ERROR_CANCELLED;
  return result;
}

void RecycleFile(const std::wstring& path) {
  const std::wstring from = DoubleNulList(path);
  SHFILEOPSTRUCTW op{};
  op.wFunc = FO_DELETE;
  op.pFrom = from.c_str();
  op.fFlags = kRecycleFlags;
  SHFileOperationW(&op);
}

namespace {
// Not guarded by a lock, so it must not be changed while another thread may be in ShellOpen.
std::function<void(const ShellOpenCall&)> g_openRecorder;
}

int ShellOpen(const ShellOpenCall& call) {
  if (g_openRecorder) {
    g_openRecorder(call);
    return 0;
  }
  const INT_PTR result = reinterpret_cast<INT_PTR>(
      ShellExecuteW(call.owner, call.verb.empty() ? nullptr : call.verb.c_str(), call.file.c_str(),
                    call.parameters.empty() ? nullptr : call.parameters.c_str(),
                    call.folder.empty() ? nullptr : call.folder.c_str(), call.show));
  // ShellExecuteW reports success as a value above 32, so 33 becomes 0, while 2 (file not found)
  // is returned as 2.
  return result > 32 ? 0 : static_cast<int>(result);
}

// An empty function ends the recording, and ShellOpen goes to the shell again.
void SetShellOpenRecorder(std::function<void(const ShellOpenCall&)> recorder) { g_openRecorder = std::move(recorder); }

}  // namespace platform
