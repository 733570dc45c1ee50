#pragma once
// Puts the stand-in tool in place of an outside program and reads what it recorded.
#include <string>
#include <vector>

namespace testing_support {

struct RunRecord {
  std::wstring commandLine;
  std::wstring folder;
  std::vector<std::wstring> environment;
};

// Copies the stand-in to target (its folders must exist) with the given script.
void InstallStandin(const std::wstring& target, const std::string& script = "");
std::vector<RunRecord> ReadRecords(const std::wstring& target);
// Waits until the copy has recorded at least `count` runs; false after the time-out.
bool WaitForRecords(const std::wstring& target, size_t count, int timeoutMs = 30000);

}  // namespace testing_support
