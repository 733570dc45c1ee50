/*
 * Feeds the output of a console run into the log view and takes the progress bar and the remaining
 * time from the same lines. RunStarted begins a run by restarting the clock and enabling cancel,
 * the read callbacks append or scan the text, and JvCreateProcess1Terminate puts the controls
 * back. How output is treated depends on the runner's command line, which the page only reads.
 */
#include "exec/log_page.h"

#include "exec/log_progress.h"

namespace exec {
namespace {

using ui::Kind;

// The constructor looks some of these controls up by name, so a renamed row has to be renamed
// there too.
const ui::ControlRow<LogPage> kRows[] = {
    {{.kind = Kind::GroupBox, .name = L"GroupBox9", .w = 606, .h = 366, .text = L"Log-Meldungen"}},
    {{.kind = Kind::ProgressBar, .name = L"ProgressBar1", .parent = L"GroupBox9", .x = 13, .y = 29, .w = 577, .h = 17}},
    {{.kind = Kind::LogView, .name = L"Memo1", .parent = L"GroupBox9", .x = 13, .y = 52, .w = 541, .h = 300,
      .font = ui::kBaseFont}},
    // Below the group: what the running job has done and how long it still needs, and its cancel.
    {{.kind = Kind::Label, .name = L"lblProgress", .x = 13, .y = 381, .w = 330, .h = 19}},
    // Saving works at any time, also while a job runs: what the log holds so far.
    {{.kind = Kind::Button, .name = L"btnSaveLog", .x = 358, .y = 374, .w = 124, .h = 31, .text = L"Log speichern…"},
     &LogPage::btnSaveLogClick},
    {{.kind = Kind::Button, .name = L"btnCancel", .x = 490, .y = 374, .w = 116, .h = 31, .text = L"Abbrechen"},
     &LogPage::btnCancelClick},
};

}  // namespace

// The runner is held by reference and must outlive the page. The rows are built first because the
// lookups below need the controls to exist.
LogPage::LogPage(ui::ControlRegistry& controls, ui::TabPage& page, const platform::ConsoleProcess& runner)
    : runner_(runner) {
  ui::BuildControls<LogPage>(controls, page, *this, kRows);
  memo_ = &controls.Get<ui::LogView>(L"Memo1");
  progress_ = &controls.Get<ui::ProgressBar>(L"ProgressBar1");
  progressText_ = &controls.Get<ui::Label>(L"lblProgress");
  cancel_ = &controls.Get<ui::Button>(L"btnCancel");
  cancel_->SetEnabled(false);
}

void LogPage::RunStarted() {
  remaining_.Reset();
  // The zero point for the seconds SetProgress computes, so this has to run before the first
  // progress of a job.
  startedTicks_ = GetTickCount64();
  progressText_->SetText(L"");
  cancel_->SetEnabled(true);
}

void LogPage::SetProgress(int percent) {
  progress_->SetPosition(percent);
  // Ticks are milliseconds: 12500 of them since the start are passed on as 12.5 seconds.
  remaining_.Update(static_cast<double>(GetTickCount64() - startedTicks_) / 1000.0, percent);
  const std::wstring text = remaining_.Text();
  // Output can repeat a percentage many times, so the label is touched only when its text changes.
  if (progressText_->Text() != text) progressText_->SetText(text);
}

int LogPage::Progress() const { return progress_->Position(); }

void LogPage::btnCancelClick() {
  if (onCancelClick) onCancelClick();
}

void LogPage::btnSaveLogClick() {
  if (onSaveClick) onSaveClick();
}

void LogPage::JvCreateProcess1Read(std::wstring_view text, bool) {
  // Other programs' output is logged in full. Of a diskpart run, only lines with a percentage
  // reach the log, reworded; the rest are dropped.
  if (!IsDiskpartRun()) {
    memo_->AppendLine(text);
    if (const auto percent = PercentFromLine(text)) SetProgress(*percent);
    return;
  }
  if (const auto format = FormatProgressFromLine(text)) {
    SetProgress(format->percent);
    memo_->AppendLine(L"Formatiere: " + format->figure + L" %");
  }
}

bool LogPage::IsDiskpartRun() {
  // Looked up again only when the command line changed: a run delivers thousands of lines.
  if (runner_.commandLine != checkedCommandLine_) {
    checkedCommandLine_ = runner_.commandLine;
    // Matches the lower-case word anywhere in the command line, so also inside a path or file
    // name.
    diskpart_ = checkedCommandLine_.find(L"diskpart") != std::wstring::npos;
  }
  return diskpart_;
}

void LogPage::JvCreateProcess1ErrorRead(std::wstring_view text, bool) { memo_->AppendLine(text); }

void LogPage::JvCreateProcess1Terminate(DWORD) {
  // Set directly, because SetProgress(0) would leave "0 %" in the label.
  progress_->SetPosition(0);
  remaining_.Reset();
  progressText_->SetText(L"");
  cancel_->SetEnabled(false);
}

}  // namespace exec
