// Start-up: from the creation of the process to its visible main window, for the program and
// for a bare window, started in turn, each polled for every 2 ms. Prints the medians and
// their ratio with the goal, and, for information, when each window first answers a message
// (its message loop runs: it is complete and takes input).
// Usage: startup_benchmark.exe PROGRAM BARE-WINDOW [runs]
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Search {
  DWORD process;
  HWND found;
};

BOOL CALLBACK FindVisible(HWND hwnd, LPARAM data) {
  auto* search = reinterpret_cast<Search*>(data);
  DWORD owner = 0;
  GetWindowThreadProcessId(hwnd, &owner);
  if (owner == search->process && IsWindowVisible(hwnd) && !GetWindow(hwnd, GW_OWNER)) {
    search->found = hwnd;
    return FALSE;
  }
  return TRUE;
}

double Seconds(LARGE_INTEGER from, LARGE_INTEGER to) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(frequency.QuadPart);
}

struct Times {
  double visible = -1;    // seconds from CreateProcess to the first visible top-level window
  double answering = -1;  // ... to its first answer to a message
};

Times TimeToWindow(const std::wstring& program) {
  const std::wstring folder = program.substr(0, program.find_last_of(L'\\'));
  std::wstring commandLine = L"\"" + program + L"\"";
  STARTUPINFOW si{sizeof(si)};
  PROCESS_INFORMATION pi{};
  LARGE_INTEGER start, now;
  QueryPerformanceCounter(&start);
  if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &si,
                      &pi))
    return {};
  Search search{pi.dwProcessId, nullptr};
  Times took;
  for (int i = 0; i < 30000; ++i) {  // at most a minute
    EnumWindows(FindVisible, reinterpret_cast<LPARAM>(&search));
    if (search.found) {
      QueryPerformanceCounter(&now);
      took.visible = Seconds(start, now);
      DWORD_PTR ignored;
      if (SendMessageTimeoutW(search.found, WM_NULL, 0, 0, SMTO_NORMAL, 20000, &ignored)) {
        QueryPerformanceCounter(&now);
        took.answering = Seconds(start, now);
      }
      break;
    }
    if (WaitForSingleObject(pi.hProcess, 2) == WAIT_OBJECT_0) break;
  }
  // Closed as the user closes it; a program that does not end is ended.
  if (search.found) PostMessageW(search.found, WM_CLOSE, 0, 0);
  if (WaitForSingleObject(pi.hProcess, 20000) != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 1);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return took;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: startup_benchmark PROGRAM BARE-WINDOW [runs]\n");
    return 2;
  }
  const int runs = argc > 3 ? _wtoi(argv[3]) : 7;
  std::vector<double> program, bare, programAnswers, bareAnswers;
  TimeToWindow(argv[1]);  // a first start warms the caches for both
  for (int i = 0; i < runs; ++i) {
    const Times b = TimeToWindow(argv[2]), p = TimeToWindow(argv[1]);
    bare.push_back(b.visible);
    bareAnswers.push_back(b.answering);
    program.push_back(p.visible);
    programAnswers.push_back(p.answering);
  }
  for (const auto* times : {&program, &bare, &programAnswers, &bareAnswers})
    if (*std::min_element(times->begin(), times->end()) < 0) {
      std::fprintf(stderr, "a program did not show its window or did not answer\n");
      return 1;
    }
  const double p = Median(program), b = Median(bare);
  std::printf("P3) start to visible window (median of %d, alternating): main window %.3f s, bare window %.3f s; "
              "ratio %.2f (goal at most 1.5)\n",
              runs, p, b, p / b);
  std::printf("    start to the first answer to a message: main window %.3f s, bare window %.3f s\n",
              Median(programAnswers), Median(bareAnswers));
  return 0;
}
