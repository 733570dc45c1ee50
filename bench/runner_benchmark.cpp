// Measures the console runner and the log on demand (never part of the test run):
//   a) 500,000 short lines through the runner into the log, against the same child drained
//      by a minimal pipe reader and by the runner with no handler: wall time of each, and the
//      ratio of the runner into the log to the plain reader;
//   b) processor time the program itself uses while it waits 5 s for a silent child;
//   c) the log holding 1,000,000 lines: time to fill, memory, and how long the window takes
//      to answer (repaint, scroll to the end, one more line);
//   d) (run on its own, so its peak memory is its own) 100 MB without a line feed through
//      the runner into the log, against 100 MB of 80-character lines: time and peak memory.
// Usage: runner_benchmark.exe [lines-for-a] [lines-for-c]
//        runner_benchmark.exe --no-line-feeds [megabytes]
#include <windows.h>

#include <commctrl.h>
#include <ole2.h>
#include <psapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "app/main_form.h"
#include "platform/dialogs.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

std::wstring Folder() {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  std::wstring dir = std::wstring(temp) + L"zhf-bench-" + std::to_wstring(GetCurrentProcessId()) + L"\\";
  CreateDirectoryW(dir.c_str(), nullptr);
  CreateDirectoryW((dir + L"Tools").c_str(), nullptr);
  return dir;
}

std::wstring Standin() {
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring path = self;
  path.resize(path.find_last_of(L'\\') + 1);  // the build folder
  return path + L"tests\\standin.exe";
}

void Install(const std::wstring& target, const std::string& script) {
  CopyFileW(Standin().c_str(), target.c_str(), FALSE);
  HANDLE file = CreateFileW((target + L".script").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  WriteFile(file, script.data(), static_cast<DWORD>(script.size()), &written, nullptr);
  CloseHandle(file);
}

// The least a program can do with the same output: read the pipe to its end, with the
// runner's own pipe size and read size, so the floor has the best settings too.
double DrainWithPlainReader(const std::wstring& commandLine, size_t& bytes) {
  const auto start = Clock::now();
  SECURITY_ATTRIBUTES sa{sizeof(sa), nullptr, TRUE};
  HANDLE readEnd, writeEnd;
  CreatePipe(&readEnd, &writeEnd, &sa, 1 << 20);
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW si{sizeof(si)};
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdOutput = si.hStdError = writeEnd;
  PROCESS_INFORMATION pi{};
  std::wstring command = commandLine;
  CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &si, &pi);
  CloseHandle(writeEnd);
  std::vector<char> buffer(64 * 1024);
  DWORD got = 0;
  bytes = 0;
  while (ReadFile(readEnd, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr) && got) bytes += got;
  WaitForSingleObject(pi.hProcess, INFINITE);
  CloseHandle(readEnd);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  return Seconds(start);
}

double ProcessorSeconds() {
  FILETIME created, exited, kernel, user;
  GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
  auto value = [](FILETIME t) { return (static_cast<ULONGLONG>(t.dwHighDateTime) << 32 | t.dwLowDateTime) / 1e7; };
  return value(kernel) + value(user);
}

double PeakMiB() {
  PROCESS_MEMORY_COUNTERS_EX memory{};
  GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory), sizeof(memory));
  return static_cast<double>(std::max(memory.PeakPagefileUsage, memory.PeakWorkingSetSize)) / 1048576.0;
}

int NoLineFeeds(long megabytes) {
  const std::wstring dir = Folder();
  app::TForm1 form(dir + L"zhfWinMediforge.exe");
  form.Show();
  form.PageControl1().SetActivePageIndex(6);
  const std::wstring tool = dir + L"Tools\\7z.exe";
  const long bytes = megabytes * 1024 * 1024;
  ui::LogView& memo = form.Jobs().Log().Memo1();

  // Three runs of each, alternating, and the median of each: single runs vary by a factor
  // of two under Wine.
  const std::string lineScript = "repeat " + std::to_string(bytes / 80) + " " + std::string(78, 'x') + "\\r\\n\n";
  const std::string noFeedScript = "repeat " + std::to_string(bytes) + " x\n";
  std::vector<double> lineTimes, noFeedTimes;
  size_t linesLogged = 0, noFeedLogged = 0, longest = 0;
  for (int round = 0; round < 3; ++round) {
    memo.SetText(L"");
    Install(tool, lineScript);
    auto start = Clock::now();
    form.RunWithOutput(tool, L"");
    lineTimes.push_back(Seconds(start));
    linesLogged = memo.LineCount();
    memo.SetText(L"");
    Install(tool, noFeedScript);
    start = Clock::now();
    form.RunWithOutput(tool, L"");
    noFeedTimes.push_back(Seconds(start));
    noFeedLogged = memo.LineCount();
    for (size_t i = 0; i < memo.LineCount(); ++i) longest = std::max(longest, memo.Line(i).size());
  }
  std::sort(lineTimes.begin(), lineTimes.end());
  std::sort(noFeedTimes.begin(), noFeedTimes.end());
  const double lines = lineTimes[1], noFeeds = noFeedTimes[1];
  std::printf("d) %ld MB through the runner into the log (median of 3): 80-character lines %.2f s (%zu log lines), "
              "no line feed %.2f s (%zu log lines, longest %zu); ratio %.2f (goal at most 1.5); "
              "peak memory %.0f MiB (goal under 400)\n",
              megabytes, lines, linesLogged, noFeeds, noFeedLogged, longest, noFeeds / lines, PeakMiB());
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
  OleInitialize(nullptr);
  INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_STANDARD_CLASSES | ICC_BAR_CLASSES | ICC_PROGRESS_CLASS};
  InitCommonControlsEx(&icc);
  if (argc > 1 && std::wstring(argv[1]) == L"--no-line-feeds")
    return NoLineFeeds(argc > 2 ? std::stol(argv[2]) : 100);
  const long linesA = argc > 1 ? std::stol(argv[1]) : 500000;
  const long linesC = argc > 2 ? std::stol(argv[2]) : 1000000;

  const std::wstring dir = Folder();
  app::TForm1 form(dir + L"zhfWinMediforge.exe");
  form.Show();
  form.PageControl1().SetActivePageIndex(6);
  const std::wstring tool = dir + L"Tools\\7z.exe";

  // a) many short lines. Eleven rounds, each running the plain reader, the runner with no
  // handler and the runner into the log one after another: single runs vary by a factor of
  // two under Wine, so each is reported as its median, and the ratio as the median of the
  // rounds' ratios (the runs of one round see the same machine).
  Install(tool, "lines " + std::to_string(linesA) + " Extracting  sources\\file\n");
  platform::ConsoleProcess& runner = form.Jobs().JvCreateProcess1();
  const auto toLog = runner.onRead;
  size_t bytes = 0;
  constexpr int kRounds = 11;
  std::vector<double> plainTimes, bareTimes, runnerTimes, ratios;
  int logged = 0;
  for (int round = 0; round < kRounds; ++round) {
    plainTimes.push_back(DrainWithPlainReader(tool, bytes));
    runner.onRead = [](std::wstring_view, bool) {};
    auto start = Clock::now();
    form.RunWithOutput(tool, L"");
    bareTimes.push_back(Seconds(start));
    runner.onRead = toLog;
    form.Jobs().Log().Memo1().SetText(L"");
    start = Clock::now();
    form.RunWithOutput(tool, L"");
    runnerTimes.push_back(Seconds(start));
    ratios.push_back(runnerTimes.back() / plainTimes.back());
    logged = static_cast<int>(form.Jobs().Log().Memo1().LineCount());
  }
  auto median = [](std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
  };
  std::printf("a) P1 %ld lines (%zu bytes, medians of %d rounds): plain reader %.2f s, runner without handler "
              "%.2f s, runner into the log %.2f s; ratio runner / plain reader %.2f (goal at most 1.3), "
              "rounds %.2f to %.2f; log lines %d\n",
              linesA, bytes, kRounds, median(plainTimes), median(bareTimes), median(runnerTimes), median(ratios),
              *std::min_element(ratios.begin(), ratios.end()), *std::max_element(ratios.begin(), ratios.end()),
              logged);

  // b) waiting for a silent child
  Install(tool, "sleep 5000\n");
  const double cpuBefore = ProcessorSeconds();
  auto start = Clock::now();
  form.RunWithOutput(tool, L"");
  const double wall = Seconds(start);
  const double cpu = ProcessorSeconds() - cpuBefore;
  std::printf("b) P2 waited %.2f s for a silent child; own processor time %.3f s = %.2f %% of one core "
              "(goal under 2 %%)\n",
              wall, cpu,
              100.0 * cpu / wall);

  // c) a log of many lines
  ui::LogView& memo = form.Jobs().Log().Memo1();
  memo.SetText(L"");
  start = Clock::now();
  for (long i = 0; i < linesC; ++i) memo.AppendLine(L"Extracting  sources\\file " + std::to_wstring(i));
  const double fill = Seconds(start);
  PROCESS_MEMORY_COUNTERS_EX memory{};
  GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory), sizeof(memory));
  start = Clock::now();
  RedrawWindow(form.Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  const double repaint = Seconds(start);
  start = Clock::now();
  SendMessageW(memo.Handle(), WM_VSCROLL, SB_BOTTOM, 0);
  UpdateWindow(memo.Handle());
  const double scroll = Seconds(start);
  start = Clock::now();
  memo.AppendLine(L"one more line");
  UpdateWindow(memo.Handle());
  const double oneMore = Seconds(start);
  std::printf("c) P4 %ld lines: filled in %.2f s (%.1f us a line); committed %.1f MiB (goal under 100), "
              "working set %.1f MiB; repaint %.1f ms (goal under 50), scroll to end %.1f ms, one more line %.1f ms\n",
              linesC, fill, 1e6 * fill / static_cast<double>(linesC), memory.PagefileUsage / 1048576.0,
              memory.WorkingSetSize / 1048576.0, repaint * 1e3, scroll * 1e3, oneMore * 1e3);
  return 0;
}
