#pragma once
// The Linux side of the machine that Wine runs on, for what Wine cannot do itself: links of
// the Linux file system, a drive letter for a folder, large trees and images made fast.
#include <string>

namespace testing_support {

// The Linux path of a Windows path; empty when not under Wine.
std::string UnixPath(const std::wstring& path);
// Runs the script with /bin/sh and waits until the marker file exists (the script makes it
// last), at most the time-out; false when it never came.
bool RunLinuxShell(const std::string& script, const std::wstring& marker, int timeoutMs = 120000);

// A link of the Linux file system at link (its folder must exist) to target, made with
// ln -s; Wine cannot make one itself. False when it was not made.
bool MakeUnixLink(const std::wstring& target, const std::wstring& link);
// Removes the link itself with rm, whatever Wine makes of it.
bool RemoveUnixLink(const std::wstring& link);

// A second drive letter for a folder, as long as the object lives: a link in the Wine
// prefix's dosdevices folder, as the test prefix's drive Q: is made. Making and removing it
// return only once Wine reports the folder on (or off) the drive steadily, some seconds.
class DriveLetter {
 public:
  DriveLetter(wchar_t letter, const std::wstring& folder, const std::wstring& scratch);
  ~DriveLetter();
  DriveLetter(const DriveLetter&) = delete;
  DriveLetter& operator=(const DriveLetter&) = delete;
  // "Y:\"
  const std::wstring& Root() const { return root_; }

 private:
  std::wstring root_, scratch_, folder_;
  std::string link_;
};

}  // namespace testing_support
