/*
 * Copies a helper program lying beside the test executable over a target path and exchanges files
 * with it, each named by the target path plus a suffix: .script goes in, .record and .pid come
 * back. Installing discards the old record, reading splits the record into runs, and waiting
 * repeats that read every 50 ms while window messages are pumped. The end of a copy is followed
 * through the process id it wrote.
 */
#include "window/standin_support.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "platform/utf8.h"
#include "window/form_fixture.h"

namespace testing_support {
namespace {

std::wstring StandinPath() {
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring path = self;
  path.resize(path.find_last_of(L'\\') + 1);
  return path + L"standin.exe";
}

}  // namespace

void InstallStandin(const std::wstring& target, const std::string& script) {
  ASSERT_TRUE(CopyFileW(StandinPath().c_str(), target.c_str(), FALSE)) << "cannot copy the stand-in";
  // The runs of an earlier copy must not count for this one: ReadRecords yields an empty list
  // until the new copy records something.
  DeleteFileW((target + L".record").c_str());
  if (!script.empty()) WriteFileBytes(target + L".script", script);
}

std::vector<RunRecord> ReadRecords(const std::wstring& target) {
  const std::wstring text = platform::FromUtf8(ReadFileBytes(target + L".record"));
  std::vector<RunRecord> records;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(L'\n', start);
    // A last line without a line break still counts; start then lies past the end and the loop
    // stops.
    if (end == std::wstring::npos) end = text.size();
    const std::wstring line = text.substr(start, end - start);
    start = end + 1;
    // "--- run", "cmd=a b", "cwd=C:\x" give one record with the command line "a b" and the folder
    // "C:\x".
    if (line == L"--- run") records.emplace_back();
    else if (records.empty()) continue;
    else if (line.rfind(L"cmd=", 0) == 0) records.back().commandLine = line.substr(4);
    else if (line.rfind(L"cwd=", 0) == 0) records.back().folder = line.substr(4);
    else if (line.rfind(L"env=", 0) == 0) records.back().environment.push_back(line.substr(4));
  }
  return records;
}

bool WaitForRecords(const std::wstring& target, size_t count, int timeoutMs) {
  for (int waited = 0; waited < timeoutMs; waited += 50) {
    if (ReadRecords(target).size() >= count) return true;
    Pump();
    Sleep(50);
  }
  return false;
}

std::string ScriptPath(const std::wstring& path) { return platform::ToUtf8(path); }

bool StandinEnded(const std::wstring& target, int timeoutMs) {
  const std::string id = ReadFileBytes(target + L".pid");
  if (id.empty()) return false;
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(std::stoul(id)));
  if (!process) return true;  // no such process any more
  const bool ended = WaitForSingleObject(process, static_cast<DWORD>(timeoutMs)) == WAIT_OBJECT_0;
  CloseHandle(process);
  return ended;
}

}  // namespace testing_support
