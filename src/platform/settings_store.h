#pragma once
// The settings file: read when its name is set, held in memory, written once at the end.
// A file that is there but cannot be read is never written over: at the end it is copied
// aside first, if it can be read by then. One that cannot be used is copied aside at once.
// Copies go to the first free name of ".bak", ".bak1" … ".bak9", and the new file takes its
// place only at the end. A backup is never written over.
#include <string>
#include <string_view>

#include "platform/settings_document.h"

namespace platform {

class SettingsStore {
 public:
  // What was found when the file name was set.
  enum class Found { Nothing, Values, Unreadable, Unusable, Folder };

  // A file larger than this is not settings; it is kept aside like a broken one.
  static constexpr unsigned long long kMaxFileSize = 1024 * 1024;

  // Reads the file if it exists. A missing file, one that cannot be read and one that does
  // not parse all leave the store empty; the last is copied aside. Temporary files that earlier saves left behind,
  // and that no running program is writing, are removed first.
  void SetFileName(const std::wstring& path);
  const std::wstring& FileName() const { return path_; }
  Found WhatWasFound() const { return found_; }
  // The system's error code of the failed read at the start (Unreadable).
  unsigned long ReadError() const { return readError_; }
  SettingsDocument& Values() { return values_; }
  // The full path of the copy an unusable file was kept as; empty when there is none (also
  // when no free name was left, in which case the file is never written over).
  const std::wstring& BackupPath() const { return backup_; }
  // Writes the file; false when it could not be written or must not be yet (it could not
  // be read at the start and still cannot, or its copy could not be made), with the reason
  // in LastProblem and the system's error code, where there is one, in LastError. May be
  // tried again.
  bool Flush();
  enum class Problem { None, Folder, Unreadable, NotKept, WriteFailed };
  Problem LastProblem() const { return problem_; }
  unsigned long LastError() const { return lastError_; }
  static std::wstring BackupName(const std::wstring& path) { return path + L".bak"; }
  // Where the copy goes when ".bak" is taken: ".bak1" to ".bak9", in this order.
  static constexpr int kMoreBackups = 9;
  // Whether fileName is one of the temporary files a save of settingsName writes
  // ("<name>.<process id>-<n>.new"); pid is the writer's process id.
  static bool IsTemporaryName(std::wstring_view fileName, std::wstring_view settingsName, unsigned long& pid);

 private:
  // Copies the file to the first free backup name; false when none is left or it fails.
  bool KeepAside();

  std::wstring path_;
  Found found_ = Found::Nothing;
  unsigned long readError_ = 0;
  unsigned long lastError_ = 0;
  Problem problem_ = Problem::None;
  bool mayReplace_ = true;  // whatever is at the path may be replaced by the save
  SettingsDocument values_;
  std::wstring backup_;
};

}  // namespace platform
