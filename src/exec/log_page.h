#pragma once
// Page "Log ansehen": the console runner's output, its progress bar, and below them the
// progress text of the running job, the button that saves the log and the one that cancels
// the job.
#include <string>
#include <string_view>

#include "exec/remaining_time.h"
#include "platform/console_process.h"
#include "ui/builder.h"

namespace exec {

class LogPage {
 public:
  LogPage(ui::ControlRegistry& controls, ui::TabPage& page, const platform::ConsoleProcess& runner);

  void JvCreateProcess1Read(std::wstring_view text, bool startsNewLine);
  void JvCreateProcess1ErrorRead(std::wstring_view text, bool startsNewLine);
  void JvCreateProcess1Terminate(DWORD exitCode);

  // A run of the console runner has started: it can be cancelled from now on.
  void RunStarted();
  // The job is at percent (from its output or from what it has written): bar and text.
  void SetProgress(int percent);
  int Progress() const;
  void btnCancelClick();
  ui::Handler onCancelClick;
  void btnSaveLogClick();
  ui::Handler onSaveClick;

  ui::LogView& Memo1() { return *memo_; }
  ui::ProgressBar& ProgressBar1() { return *progress_; }
  ui::Label& lblProgress() { return *progressText_; }
  ui::Button& btnCancel() { return *cancel_; }

 private:
  // Whether the runner's command line holds "diskpart": its output is then only scanned for
  // formatting progress.
  bool IsDiskpartRun();

  const platform::ConsoleProcess& runner_;
  std::wstring checkedCommandLine_;
  bool diskpart_ = false;
  ui::LogView* memo_ = nullptr;
  ui::ProgressBar* progress_ = nullptr;
  ui::Label* progressText_ = nullptr;
  ui::Button* cancel_ = nullptr;
  RemainingTime remaining_;
  unsigned long long startedTicks_ = 0;
};

}  // namespace exec
