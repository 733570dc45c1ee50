#pragma once
// Running outside programs for the main window: the console runner with its output in the
// log, the wait-run on the second console component, and the elevated start with its report
// on the status line. Waiting keeps the window live.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "exec/log_page.h"
#include "platform/console_process.h"
#include "ui/controls.h"

namespace exec {

inline constexpr const wchar_t* kAskCancel = L"Soll der laufende Vorgang abgebrochen werden?";
inline constexpr const wchar_t* kCancelledLine = L"Vorgang abgebrochen.";

class Jobs {
 public:
  // programFolder: where the saved log is proposed; it outlives the jobs.
  Jobs(HWND mainWindow, ui::StatusBar& status, ui::ControlRegistry& controls, ui::TabPage& logPage,
       const std::wstring& programFolder);

  platform::ConsoleProcess& JvCreateProcess1() { return runner_; }
  platform::ConsoleProcess& CMD2() { return cmd2_; }
  LogPage& Log() { return *log_; }

  // The console runner, redirected and hidden, in the given folder (none: the folder of the
  // previous run); returns the exit code when the program has ended and all its output is
  // in the log. The environment entries are added to the runner's, which keeps them.
  // With a growth folder, the bar follows what the program has read, or where the system
  // does not count that, the data that folder gains, against expectedBytes (at most 99 %),
  // while the program prints no percentages of its own.
  DWORD RunWithOutput(const std::wstring& commandLine, const std::optional<std::wstring>& folder,
                      const std::vector<std::wstring>& environment = {}, const std::wstring& growthFolder = L"",
                      unsigned long long expectedBytes = 0);
  // The program started elevated (it writes a disk), waited for like RunWithOutput: its
  // UTF-8 output in the log, the bar, "Abbrechen" (which closes its output pipe, so it
  // stops; the run ends when it has ended) and the refusal of a second start. Raises
  // platform::ElevationRefused when the user refuses the prompt.
  DWORD RunElevatedWithOutput(const std::wstring& file, const std::wstring& parameters);
  // Whether the user cancelled the last run of RunWithOutput or RunElevatedWithOutput.
  bool LastRunCancelled() const { return cancelled_; }
  // Asks whether to cancel the running job and, on Yes, ends it with every program it started.
  void AskAndCancel();
  // "Log speichern…": the log's lines so far into a text file the user chooses.
  void SaveLog();
  // Starts the program on the second component with its own console window and, with
  // wait, returns when it has ended.
  void RunAndWait(const std::wstring& commandLine, const std::wstring& folder, bool wait);
  // Elevated start without waiting; the status line tells whether the shell started it.
  // Returns that too.
  bool LaunchProgram(const std::wstring& file, const std::wstring& folder, const std::wstring& parameters);

  // Processes the window's messages until busy() turns false. While nothing is pending the
  // thread sleeps until a message arrives, so waiting costs no processor time.
  // tick, when given, runs about twice a second while waiting.
  void WaitWhile(const std::function<bool()>& busy, bool repaintFirst, const std::function<void()>& tick = {});
  bool Waiting() const { return waitDepth_ > 0; }
  // Lets the messages that are pending now be processed once.
  void ProcessPendingMessages();
  // Called when the outermost wait has ended.
  std::function<void()> onIdle;

 private:
  HWND mainWindow_;
  ui::StatusBar& status_;
  const std::wstring& programFolder_;
  platform::ConsoleProcess runner_;
  platform::ConsoleProcess cmd2_;
  std::unique_ptr<LogPage> log_;
  int waitDepth_ = 0;
  DWORD lastExitCode_ = 0;
  bool cancelled_ = false;
};

}  // namespace exec
