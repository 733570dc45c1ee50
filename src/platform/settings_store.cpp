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
  readError_ = lastError_ = 0;
  mayReplace_ = true;
  if (DirectoryExists(path)) {
    found_ = Found::Folder;
    mayReplace_ = false;
    return;
  }
  const ReadResult read = ReadBytesUpTo(path, kMaxFileSize);
  if (!read.ok) {
    found_ = Missing(read.error) ? Found::Nothing : Found::Unreadable;
    readError_ = read.error;
    mayReplace_ = found_ == Found::Nothing;
    return;
  }
  found_ = (!read.truncated && values_.Load(read.bytes)) ? Found::Values : Found::Unusable;
  if (found_ != Found::Unusable) return;
  // Kept aside now: every earlier copy may hold another lost file, so none is written over.
  mayReplace_ = KeepAside();
}

bool SettingsStore::KeepAside() {
  const std::wstring first = BackupName(path_);
  for (int n = 0; n <= kMoreBackups; ++n) {
    const std::wstring name = n == 0 ? first : first + std::to_wstring(n);
    if (CopyFileW(path_.c_str(), name.c_str(), TRUE)) {
      backup_ = name;
      return true;
    }
  }
  return false;
}

bool SettingsStore::Flush() {
  lastError_ = 0;
  problem_ = Problem::None;
  if (path_.empty()) return false;
  if (!mayReplace_) {
    // What could not be read or kept at the start is kept aside now, if it can be read by now.
    if (DirectoryExists(path_)) {
      problem_ = Problem::Folder;
      return false;
    }
    const ReadResult read = ReadBytesUpTo(path_, 1);
    if (!read.ok && !Missing(read.error)) {
      problem_ = Problem::Unreadable;
      lastError_ = read.error;
      return false;
    }
    if (read.ok && !KeepAside()) {
      problem_ = Problem::NotKept;
      return false;
    }
    mayReplace_ = true;
  }
  if (ReplaceFileContents(path_, values_.Save())) return true;
  problem_ = DirectoryExists(path_) ? Problem::Folder : Problem::WriteFailed;
  lastError_ = GetLastError();
  return false;
}

}  // namespace platform
