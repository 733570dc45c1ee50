#pragma once
// Runs a console program. With redirection its standard output and standard error arrive
// through one pipe, read on a thread of its own and delivered, line by line as the
// assembler makes them, on the thread that owns the component. The end of a run is
// delivered there too: the component is ready again first, then the end handler runs.
// A run ends when its program ends: output still in the pipe then is delivered before the
// end, but a helper that keeps the pipe open does not keep the run going.
#include <windows.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/console_lines.h"
#include "platform/unique_handle.h"

namespace platform {

// Why Run refuses a start while the component is busy.
inline constexpr const wchar_t* kSecondStartRefused =
    L"Der Prozess läuft noch. Ein zweiter Start ist erst nach seinem Ende möglich.";
// The log line for a process that connected to an elevated program's output pipe in its place.
inline constexpr const wchar_t* kForeignClientRefused =
    L"Ein fremder Prozess wollte in die Ausgabe schreiben und wurde abgewiesen.";
// The log line for an elevated program that ended without connecting to its output pipe.
inline constexpr const wchar_t* kNoOutputConnection =
    L"Das Programm hat sich beendet, ohne seine Ausgabe zu liefern.";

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
  // The child and every program it starts go into a job object, so that Terminate ends them
  // all, and they end with this program at the latest. Where the system refuses the job,
  // the child runs without it and Terminate ends the child alone.
  bool ownProcessTree = false;
  // The child writes UTF-8 rather than text in the ANSI code page.
  bool utf8Output = false;
  // Tabs reach the handler as tabs, not as eight blanks (output read as fields).
  bool keepTabs = false;

  std::function<void(std::wstring_view text, bool startsNewLine)> onRead;
  std::function<void(std::wstring_view text, bool startsNewLine)> onErrorRead;
  std::function<void(DWORD exitCode)> onTerminate;

  // Starts the program. Raises an AppError with the system's text when it cannot start,
  // and when the component is still busy with a run.
  void Run();
  // Starts the program elevated through the shell ("runas"), without a window, and waits
  // for it like any run. It cannot inherit a pipe: its output comes through a named pipe
  // of this component, whose name goes before the parameters as "--pipe NAME"; only the
  // started process may write there. Terminate closes that pipe, which tells the program
  // to stop, and the run ends when the program has ended. Raises ElevationRefused when the
  // user refuses the prompt, an AppError with the system's text on any other failure.
  void RunElevated(const std::wstring& file, const std::wstring& parameters);
  State GetState() const { return state_; }
  // The bytes the running child (with its job, every program it started) has read so far;
  // 0 where the system does not count them, and when nothing runs.
  unsigned long long BytesRead() const;
  // Ends the running child (with its job, every program it started); the end is delivered
  // as usual, after the output read so far. An elevated child is asked to stop instead, by
  // closing its output pipe. False when the child has ended already (its helpers may still
  // run) or nothing runs.
  bool Terminate();

 private:
  static LRESULT CALLBACK SinkProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  void ReadOutput(UniqueHandle pipe, HANDLE process, bool utf8, bool keepTabs);
  // Waits for the elevated child's connection, then reads as ReadOutput does.
  void ReadElevatedOutput(UniqueHandle pipe, HANDLE process, bool keepTabs);
  void WaitOnly(HANDLE process);
  // Reader side: queues deliveries or the end, and wakes the owner's thread once.
  // Hand takes block's deliveries and leaves it empty, perhaps with room from an earlier one.
  void Hand(ConsoleDeliveries& block);
  void HandEnd(DWORD exitCode);
  void Wake(bool mustArrive);
  // Owner side: delivers everything queued, in order, then the end if it came.
  void DeliverPending();
  void Finish(DWORD exitCode);

  HWND sink_ = nullptr;  // message-only window on the owner's thread
  State state_ = State::Ready;
  std::thread worker_;
  UniqueHandle process_;  // the running child; the worker waits on it
  HANDLE job_ = nullptr;  // the running child's job, one of jobs_, or none
  bool elevated_ = false;  // the running child was started elevated
  UniqueHandle cancel_;    // set: the reader closes an elevated child's pipe
  std::vector<UniqueHandle> jobs_;  // kept to the end: closing one ends what still runs in it

  // Handed from the reader thread to the owner's thread. A posted message can fail (a
  // thread's queue is limited), so the data never travels in a message: the message only
  // wakes the owner, and one is posted when the queue becomes non-empty.
  std::mutex lock_;
  std::vector<ConsoleDeliveries> pending_;  // blocks in the order they were read
  std::vector<ConsoleDeliveries> spare_;    // emptied blocks, for the reader to fill again
  bool endPending_ = false;
  DWORD endCode_ = 0;
  bool wakePosted_ = false;
  std::atomic<bool> closing_{false};
};

}  // namespace platform
