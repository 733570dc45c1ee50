#pragma once
// Page "Log ansehen": the console runner's output and its progress bar.
#include <string>

#include "platform/console_process.h"
#include "ui/builder.h"

namespace exec {

class LogPage {
 public:
  LogPage(ui::ControlRegistry& controls, ui::TabPage& page, const platform::ConsoleProcess& runner);

  void JvCreateProcess1Read(const std::wstring& text, bool startsNewLine);
  void JvCreateProcess1ErrorRead(const std::wstring& text, bool startsNewLine);
  void JvCreateProcess1Terminate(DWORD exitCode);

  ui::LogView& Memo1() { return *memo_; }
  ui::ProgressBar& ProgressBar1() { return *progress_; }

 private:
  const platform::ConsoleProcess& runner_;
  ui::LogView* memo_ = nullptr;
  ui::ProgressBar* progress_ = nullptr;
};

}  // namespace exec
