#include "platform/settings_store.h"

#include "platform/error_report.h"
#include "platform/file_system.h"

namespace platform {

void SettingsStore::SetFileName(const std::wstring& path) {
  path_ = path;
  values_ = SettingsDocument();
  if (!FileExists(path)) return;
  try {
    values_.Load(ReadBytes(path));  // text that does not parse leaves the defaults
  } catch (const AppError&) {
    // An unreadable file is treated like a missing one.
  }
}

bool SettingsStore::Flush() const { return !path_.empty() && ReplaceFileContents(path_, values_.Save()); }

}  // namespace platform
