#pragma once
// The settings file: read when its name is set, held in memory, written once at the end.
#include <string>

#include "platform/settings_document.h"

namespace platform {

class SettingsStore {
 public:
  // Reads the file if it exists; a missing or unreadable file leaves the store empty.
  void SetFileName(const std::wstring& path);
  const std::wstring& FileName() const { return path_; }
  SettingsDocument& Values() { return values_; }
  // Writes the file; false when it could not be written.
  bool Flush() const;

 private:
  std::wstring path_;
  SettingsDocument values_;
};

}  // namespace platform
