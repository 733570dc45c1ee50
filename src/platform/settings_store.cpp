#include "platform/settings_store.h"

#include <windows.h>

#include "platform/error_report.h"
#include "platform/file_system.h"
#include "platform/unique_handle.h"

namespace platform {
namespace {

bool Missing(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

bool ProcessRunning(unsigned long pid) {
  UniqueHandle process(OpenProcess(SYNCHRONIZE, FALSE, pid));
  return process.Valid() && WaitForSingleObject(process.Get(), 0) == WAIT_TIMEOUT;
}

// A save that ended before it could put its new file in place leaves that file behind.
// One whose writer still runs is left alone (it may be between writing and moving it);
// one still open cannot be deleted and stays too.
void RemoveStaleTemporaryFiles(const std::wstring& path) {
  const size_t cut = path.find_last_of(L"\\/");
  const std::wstring folder = cut == std::wstring::npos ? L"" : path.substr(0, cut + 1);
  const std::wstring name = cut == std::wstring::npos ? path : path.substr(cut + 1);
  WIN32_FIND_DATAW found{};
  HANDLE search = FindFirstFileW((path + L".*.new").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    unsigned long pid = 0;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    if (!SettingsStore::IsTemporaryName(found.cFileName, name, pid)) continue;
    if (pid != GetCurrentProcessId() && ProcessRunning(pid)) continue;
    RemoveFileEntry(folder + found.cFileName);  // a link there goes as a link, or stays
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

}  // namespace

bool SettingsStore::IsTemporaryName(std::wstring_view fileName, std::wstring_view settingsName, unsigned long& pid) {
  // <name>.<digits>-<digits>.new
  if (fileName.size() <= settingsName.size() + 1 || fileName.substr(0, settingsName.size()) != settingsName ||
      fileName[settingsName.size()] != L'.')
    return false;
  std::wstring_view rest = fileName.substr(settingsName.size() + 1);
  if (rest.size() < 4 || rest.substr(rest.size() - 4) != L".new") return false;
  rest.remove_suffix(4);
  const size_t dash = rest.find(L'-');
  if (dash == std::wstring_view::npos || dash == 0 || dash + 1 == rest.size() || dash > 10) return false;
  unsigned long long id = 0;
  for (size_t i = 0; i < rest.size(); ++i) {
    if (i == dash) continue;
    if (rest[i] < L'0' || rest[i] > L'9') return false;
    if (i < dash) id = id * 10 + static_cast<unsigned>(rest[i] - L'0');
  }
  if (id > 0xFFFFFFFFull) return false;
  pid = static_cast<unsigned long>(id);
  return true;
}

void SettingsStore::SetFileName(const std::wstring& path) {
  RemoveStaleTemporaryFiles(path);
  path_ = path;
  values_ = SettingsDocument();
  backup_.clear();
  const ReadResult read = ReadBytesUpTo(path, kMaxFileSize);
  if (!read.ok) {
    found_ = Missing(read.error) ? Found::Nothing : Found::Unreadable;
    return;
  }
  found_ = (!read.truncated && values_.Load(read.bytes)) ? Found::Values : Found::Unusable;
  if (found_ != Found::Unusable) return;
  // Kept aside now, under the first name that is free: every earlier copy may hold
  // another lost file, so none is written over.
  const std::wstring first = BackupName(path_);
  for (int n = 0; n <= kMoreBackups && backup_.empty(); ++n) {
    const std::wstring name = n == 0 ? first : first + std::to_wstring(n);
    if (CopyFileW(path_.c_str(), name.c_str(), TRUE)) backup_ = name;
  }
}

bool SettingsStore::Flush() const {
  if (path_.empty() || found_ == Found::Unreadable) return false;
  if (found_ == Found::Unusable && backup_.empty() && FileExists(path_)) return false;  // no copy, so no save
  return ReplaceFileContents(path_, values_.Save());
}

}  // namespace platform
