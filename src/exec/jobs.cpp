/*
 * Starts outside programs and keeps the window responding while they work. The redirected runner
 * sends its output to the log page through callbacks set in the constructor, and its termination
 * callback stores the exit code that the two methods with output return. These, and RunAndWait on
 * the second process object, start the program and then stay in WaitWhile, a nested message loop
 * that polls the process state. A click on cancel is therefore handled inside that loop, while the
 * method that started the program is still on the stack.
 */
#include "exec/jobs.h"

#include <algorithm>
#include <utility>

#include "exec/folder_growth.h"
#include "exec/unpack_progress.h"
#include "exec/log_file.h"
#include "platform/dialogs.h"
#include "platform/error_report.h"
#include "platform/file_system.h"
#include "platform/shell.h"

namespace exec {

Jobs::Jobs(HWND mainWindow, ui::StatusBar& status, ui::ControlRegistry& controls, ui::TabPage& logPage,
           const std::wstring& programFolder)
    : mainWindow_(mainWindow), status_(status), programFolder_(programFolder) {
  log_ = std::make_unique<LogPage>(controls, logPage, runner_);
  runner_.redirect = true;
  runner_.startupWindow = platform::ConsoleProcess::StartupWindow::Hidden;
  runner_.ownProcessTree = true;
  log_->onCancelClick = [this] { AskAndCancel(); };
  log_->onSaveClick = [this] { SaveLog(); };
  runner_.onRead = [this](std::wstring_view text, bool newLine) { log_->JvCreateProcess1Read(text, newLine); };
  runner_.onErrorRead = [this](std::wstring_view text, bool newLine) {
    log_->JvCreateProcess1ErrorRead(text, newLine);
  };
  runner_.onTerminate = [this](DWORD code) {
    lastExitCode_ = code;
    if (cancelled_) log_->Memo1().AppendLine(kCancelledLine);
    log_->JvCreateProcess1Terminate(code);
  };
}

DWORD Jobs::RunWithOutput(const std::wstring& commandLine, const std::optional<std::wstring>& folder,
                          const std::vector<std::wstring>& environment, const std::wstring& growthFolder,
                          unsigned long long expectedBytes) {
  if (folder) runner_.currentDirectory = *folder;
  runner_.environment.insert(runner_.environment.end(), environment.begin(), environment.end());
  cancelled_ = false;
  runner_.redirect = true;
  // An elevated run leaves this set to true on the shared runner, so it is put back before each
  // run here.
  runner_.utf8Output = false;
  runner_.startupWindow = platform::ConsoleProcess::StartupWindow::Hidden;
  runner_.commandLine = commandLine;
  // The folder is summed on a thread of its own; what it holds already does not count as
  // progress. The tick takes the last finished sum and never waits for a walk.
  std::unique_ptr<FolderGrowth> growth;
  // Without a folder or an expected size growth stays null, no tick is passed on, and WaitWhile
  // sleeps without a timeout.
  if (!growthFolder.empty() && expectedBytes > 0) growth = std::make_unique<FolderGrowth>(growthFolder);
  runner_.Run();
  log_->RunStarted();
  std::function<void()> sample;
  if (growth) {
    // Holds growth by reference, which is valid because WaitWhile returns before growth goes out
    // of scope. Sample only asks for a new walk, so Gained may still give the figures of an
    // earlier one. With the bar at 40, a new figure of 37 leaves it at 40.
    sample = [this, &growth, expectedBytes] {
      growth->Sample();
      const std::optional<int> percent = UnpackPercent({runner_.BytesRead(), growth->Gained()}, expectedBytes);
      // Also when it stays: the remaining time follows the clock. Nothing is taken back.
      if (percent) log_->SetProgress(std::max(*percent, log_->Progress()));
    };
  }
  WaitWhile([this] { return runner_.GetState() == platform::ConsoleProcess::State::Waiting; }, false, sample);
  return lastExitCode_;
}

DWORD Jobs::RunElevatedWithOutput(const std::wstring& file, const std::wstring& parameters) {
  cancelled_ = false;
  runner_.utf8Output = true;
  // An exception from here passes straight to the caller, so the log page is not told of a run
  // that did not start.
  runner_.RunElevated(file, parameters);
  log_->RunStarted();
  WaitWhile([this] { return runner_.GetState() == platform::ConsoleProcess::State::Waiting; }, false);
  return lastExitCode_;
}

void Jobs::AskAndCancel() {
  if (runner_.GetState() == platform::ConsoleProcess::State::Ready) return;
  const auto answer = platform::Dialogs().Message(mainWindow_, kAskCancel, platform::MsgKind::Confirmation,
                                                  platform::MsgButtons::YesNo);
  // The job may have ended while the question was open: then there is nothing to cancel.
  if (answer == platform::MsgResult::Yes && runner_.Terminate()) cancelled_ = true;
}

void Jobs::SaveLog() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  platform::FileDialogRequest request;
  request.filter = kLogFileFilter;
  request.initialPath = programFolder_ + LogFileName(now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute);
  request.defaultExt = L"txt";
  request.mustExist = false;
  const auto chosen = platform::Dialogs().SaveFile(mainWindow_, request);
  if (!chosen) return;
  // A read-only file is not replaced (Windows refuses it; some file systems under Wine would
  // not). The log is written beside the target and then put in its place: a failed write
  // leaves no half file.
  const DWORD attributes = GetFileAttributesW(chosen->c_str());
  // INVALID_FILE_ATTRIBUTES has every bit set, so without the first test a file that does not
  // exist yet would count as read-only.
  const bool readOnly = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
  if (readOnly || !platform::ReplaceFileContents(*chosen, LogFileBytes(log_->Memo1().Lines()))) {
    // Fetched before the message text is put together, since later calls may replace the last
    // error. The read-only case has tried no write and supplies its own code.
    const DWORD error = readOnly ? ERROR_ACCESS_DENIED : GetLastError();
    platform::Dialogs().Message(mainWindow_, std::wstring(kLogNotSaved) + L"\r" + platform::SystemErrorText(error),
                                platform::MsgKind::Error, platform::MsgButtons::Ok);
  }
}

// Whether this blocks depends on the state the component reports after Run: WaitWhile tests it
// first and handles no messages unless it is Waiting.
void Jobs::RunAndWait(const std::wstring& commandLine, const std::wstring& folder, bool wait) {
  cmd2_.commandLine = commandLine;
  cmd2_.currentDirectory = folder;
  cmd2_.waitForTerminate = wait;
  cmd2_.Run();
  WaitWhile([this] { return cmd2_.GetState() == platform::ConsoleProcess::State::Waiting; }, true);
}

bool Jobs::LaunchProgram(const std::wstring& file, const std::wstring& folder, const std::wstring& parameters) {
  const bool started = platform::StartElevated(nullptr, file, folder, parameters);
  status_.SetText((started ? L"Gestartet: " : L"Fehler: ") + file);
  return started;
}

void Jobs::ProcessPendingMessages() {
  bool pending = true;
  // The exchange yields true once and false afterwards: the queue is emptied a single time, and
  // the second test inside WaitWhile leaves the loop before it can sleep.
  WaitWhile([&pending] { return std::exchange(pending, false); }, false);
}

void Jobs::WaitWhile(const std::function<bool()>& busy, bool repaintFirst, const std::function<void()>& tick) {
  constexpr DWORD kTickMs = 500;
  ULONGLONG nextTick = GetTickCount64() + kTickMs;
  // Counts nested waits, since a message handled below may start another one; only the outermost
  // calls onIdle.
  ++waitDepth_;
  bool quit = false;
  int quitCode = 0;
  while (busy()) {
    if (repaintFirst) UpdateWindow(mainWindow_);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {  // kept for the main loop
        quit = true;
        quitCode = static_cast<int>(msg.wParam);
        continue;
      }
      // The main window can be destroyed by a message handled in this loop, so it is tested before
      // each use as a dialog.
      if (ui::HandleWindowKeys(msg) || (IsWindow(mainWindow_) && IsDialogMessageW(mainWindow_, &msg))) continue;
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    // A message just handled may have ended the wait; without this second test the thread could go
    // to sleep with nothing left to wake it.
    if (!busy()) break;
    DWORD timeout = INFINITE;
    if (tick) {
      const ULONGLONG now = GetTickCount64();
      if (now >= nextTick) {
        tick();
        nextTick = now + kTickMs;
      }
      // At 200 ms into an interval the wait lasts 300 ms, right after a tick 500. The min keeps
      // the unsigned difference from going below zero.
      timeout = static_cast<DWORD>(nextTick - std::min(now, nextTick));
    }
    // MWMO_INPUTAVAILABLE makes the call return for input that is already queued but was seen by
    // an earlier peek. No process handle is waited on, so busy() is tested again only after a
    // message or a timeout.
    MsgWaitForMultipleObjectsEx(0, nullptr, timeout, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  }
  --waitDepth_;
  // Posted only after the loop, or it would be taken out again at once. In nested waits the outer
  // loop picks it up and passes it on in the same way.
  if (quit) PostQuitMessage(quitCode);
  if (waitDepth_ == 0 && onIdle) onIdle();
}

}  // namespace exec
