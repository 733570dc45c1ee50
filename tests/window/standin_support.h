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
// A path as a stand-in script writes it.
std::string ScriptPath(const std::wstring& path);
// Whether the copy that wrote its process id ("pid" in its script) has ended, waiting up
// to the time-out; false also when it never wrote the id.
bool StandinEnded(const std::wstring& target, int timeoutMs);

}  // namespace testing_support
