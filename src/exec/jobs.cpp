#include "exec/jobs.h"

#include <utility>

#include "platform/shell.h"

namespace exec {

Jobs::Jobs(HWND mainWindow, ui::StatusBar& status, ui::ControlRegistry& controls, ui::TabPage& logPage)
    : mainWindow_(mainWindow), status_(status) {
  log_ = std::make_unique<LogPage>(controls, logPage, runner_);
  runner_.redirect = true;
  runner_.startupWindow = platform::ConsoleProcess::StartupWindow::Hidden;
  runner_.onRead = [this](const std::wstring& text, bool newLine) { log_->JvCreateProcess1Read(text, newLine); };
  runner_.onErrorRead = [this](const std::wstring& text, bool newLine) {
    log_->JvCreateProcess1ErrorRead(text, newLine);
  };
  runner_.onTerminate = [this](DWORD code) {
    lastExitCode_ = code;
    log_->JvCreateProcess1Terminate(code);
  };
}

DWORD Jobs::RunWithOutput(const std::wstring& commandLine, const std::optional<std::wstring>& folder,
                          const std::vector<std::wstring>& environment) {
  if (folder) runner_.currentDirectory = *folder;
  runner_.environment.insert(runner_.environment.end(), environment.begin(), environment.end());
  runner_.redirect = true;
  runner_.startupWindow = platform::ConsoleProcess::StartupWindow::Hidden;
  runner_.commandLine = commandLine;
  runner_.Run();
  WaitWhile([this] { return runner_.GetState() == platform::ConsoleProcess::State::Waiting; }, false);
  return lastExitCode_;
}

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
  WaitWhile([&pending] { return std::exchange(pending, false); }, false);
}

void Jobs::WaitWhile(const std::function<bool()>& busy, bool repaintFirst) {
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
      if (IsWindow(mainWindow_) && IsDialogMessageW(mainWindow_, &msg)) continue;
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    if (!busy()) break;
    MsgWaitForMultipleObjectsEx(0, nullptr, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  }
  --waitDepth_;
  if (quit) PostQuitMessage(quitCode);
  if (waitDepth_ == 0 && onIdle) onIdle();
}

}  // namespace exec
