#include "platform/settings_store.h"

#include <windows.h>

#include "platform/error_report.h"
#include "platform/file_system.h"

namespace platform {
namespace {

bool Missing(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

}  // namespace

void SettingsStore::SetFileName(const std::wstring& path) {
  path_ = path;
  values_ = SettingsDocument();
  const ReadResult read = ReadBytesUpTo(path, kMaxFileSize);
  if (!read.ok) {
    found_ = Missing(read.error) ? Found::Nothing : Found::Unreadable;
    return;
  }
  found_ = (!read.truncated && values_.Load(read.bytes)) ? Found::Values : Found::Unusable;
}

bool SettingsStore::Flush() const {
  if (path_.empty() || found_ == Found::Unreadable) return false;
  if (found_ == Found::Unusable && FileExists(path_)) {
    const std::wstring backup = BackupName(path_);
    SetFileAttributesW(backup.c_str(), FILE_ATTRIBUTE_NORMAL);  // an older copy may be read-only
    if (!CopyFileW(path_.c_str(), backup.c_str(), FALSE)) return false;
  }
  return ReplaceFileContents(path_, values_.Save());
}

}  // namespace platform
