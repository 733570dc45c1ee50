#include "exec/log_page.h"

#include "exec/log_progress.h"

namespace exec {
namespace {

using ui::Kind;

const ui::ControlRow<LogPage> kRows[] = {
    {{.kind = Kind::GroupBox, .name = L"GroupBox9", .w = 606, .h = 366, .text = L"Log-Meldungen"}},
    {{.kind = Kind::ProgressBar, .name = L"ProgressBar1", .parent = L"GroupBox9", .x = 13, .y = 29, .w = 577, .h = 17}},
    {{.kind = Kind::LogView, .name = L"Memo1", .parent = L"GroupBox9", .x = 13, .y = 52, .w = 541, .h = 300,
      .font = ui::kBaseFont}},
};

}  // namespace

LogPage::LogPage(ui::ControlRegistry& controls, ui::TabPage& page, const platform::ConsoleProcess& runner)
    : runner_(runner) {
  ui::BuildControls<LogPage>(controls, page, *this, kRows);
  memo_ = &controls.Get<ui::LogView>(L"Memo1");
  progress_ = &controls.Get<ui::ProgressBar>(L"ProgressBar1");
}

void LogPage::JvCreateProcess1Read(const std::wstring& text, bool) {
  if (runner_.commandLine.find(L"diskpart") == std::wstring::npos) {
    memo_->AppendLine(text);
    if (const auto percent = PercentFromLine(text)) progress_->SetPosition(*percent);
    return;
  }
  if (const auto format = FormatProgressFromLine(text)) {
    progress_->SetPosition(format->percent);
    memo_->AppendLine(L"Formatiere: " + format->figure + L" %");
  }
}

void LogPage::JvCreateProcess1ErrorRead(const std::wstring& text, bool) { memo_->AppendLine(text); }

void LogPage::JvCreateProcess1Terminate(DWORD) { progress_->SetPosition(0); }

}  // namespace exec
