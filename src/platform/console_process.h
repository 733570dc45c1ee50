#pragma once
// Runs a console program. With redirection its standard output and standard error arrive
// through one pipe, read on a thread of its own and delivered, line by line as the
// assembler makes them, on the thread that owns the component. The end of a run is
// delivered there too: the component is ready again first, then the end handler runs.
#include <windows.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace platform {

class ConsoleProcess {
 public:
  enum class State { Ready = 0, Running = 1, Waiting = 2 };
  enum class StartupWindow { Hidden, Normal };

  ConsoleProcess();
  ~ConsoleProcess();
  ConsoleProcess(const ConsoleProcess&) = delete;
  ConsoleProcess& operator=(const ConsoleProcess&) = delete;

  // Settings, read when Run starts.
  std::wstring commandLine;
  std::wstring currentDirectory;  // empty: the program's current folder
  bool redirect = false;
  StartupWindow startupWindow = StartupWindow::Normal;
  bool waitForTerminate = true;
  // Entries set on top of the program's own environment for the child.
  std::vector<std::wstring> environment;

  std::function<void(const std::wstring& text, bool startsNewLine)> onRead;
  std::function<void(const std::wstring& text, bool startsNewLine)> onErrorRead;
  std::function<void(DWORD exitCode)> onTerminate;

  // Starts the program. Raises an AppError with the system's text when it cannot start,
  // and when the component is still busy with a run.
  void Run();
  State GetState() const { return state_; }

 private:
  static LRESULT CALLBACK SinkProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  void ReadOutput(HANDLE pipe, HANDLE process);
  void WaitOnly(HANDLE process);
  void Finish(DWORD exitCode);

  HWND sink_ = nullptr;  // message-only window on the owner's thread
  State state_ = State::Ready;
  std::thread worker_;
  HANDLE process_ = nullptr;
};

}  // namespace platform
