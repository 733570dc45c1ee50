/*
 * Builds the CPU check page from a table of controls and answers its two buttons. The constructor
 * creates the controls on the tab page, then keeps pointers to the result list and the summary
 * label. One button passes straight on to the host; the other reads the facts through facts_, has
 * EvaluateWindows11 judge them and puts the report into the list and the label.
 */
#include "sysinfo/cpu_check_page.h"

#include "platform/scope_exit.h"

namespace sysinfo {
namespace {

using ui::Kind;

constexpr ui::ListColumn kWin11Columns[] = {{L"Anforderung", 130}, {L"Ergebnis", 90}, {L"Wert", 340}};
constexpr ui::FontSpec kListFont{L"Tahoma", 11, false, false};  // twelve rows in the room the page has
constexpr ui::FontSpec kHeaderFont{L"Tahoma", 12, false, false};  // the captions' last letters whole
constexpr ui::FontSpec kSummaryFont{L"Tahoma", 13, true, false};

// Names tie the rows together: .parent refers to a group box by its .name, and the constructor
// looks up lvWin11 and lblWin11Summary by the names given here, so a renamed control must be
// changed in both places. A button's row also carries its click handler.
const ui::ControlRow<CpuCheckPage> kRows[] = {
    {{.kind = Kind::GroupBox, .name = L"GroupBox17", .x = 56, .y = 0, .w = 598, .h = 154, .text = L"CPU-Check"}},
    {{.kind = Kind::Label, .name = L"Label24", .parent = L"GroupBox17", .x = 15, .y = 32, .w = 580, .h = 57,
      .text = L"Windows 10 benötigt CPU-Funktionen wie SSE2 und NX (No eXecute Bit).  Klicken Sie auf die "
              L"Schaltfläche. Wenn hinter \"DEPCapable\" der Eintrag \"True\" angezeigt wird, ist NX aktiv.  Hinter "
              L"\"SSE\" muss mindestens auch \"sse2\" auftauchen.",
      .flags = ui::kWordWrap}},
    {{.kind = Kind::Button, .name = L"btnCPUCheck", .parent = L"GroupBox17", .x = 144, .y = 120, .w = 281, .h = 25,
      .text = L"Funktionen der CPU prüfen"},
     &CpuCheckPage::btnCPUCheckClick},
    // Below the CPU-Check, down to the bottom of the visible page.
    {{.kind = Kind::GroupBox, .name = L"GroupBox27", .x = 56, .y = 160, .w = 598, .h = 272, .text = L"Windows 11"}},
    {{.kind = Kind::Button, .name = L"btnWin11Check", .parent = L"GroupBox27", .x = 144, .y = 20, .w = 281, .h = 25,
      .text = L"Windows 11-Bereitschaft prüfen"},
     &CpuCheckPage::btnWin11CheckClick},
    {{.kind = Kind::ListView, .name = L"lvWin11", .parent = L"GroupBox27", .x = 15, .y = 50, .w = 568, .h = 185,
      .font = kListFont, .columns = kWin11Columns}},
    {{.kind = Kind::Label, .name = L"lblWin11Summary", .parent = L"GroupBox27", .x = 15, .y = 238, .w = 568, .h = 32,
      .font = kSummaryFont, .flags = ui::kWordWrap}},
};

}  // namespace

CpuCheckPage::CpuCheckPage(host::PageHost& host, ui::ControlRegistry& controls) : host_(host) {
  ui::BuildControls<CpuCheckPage>(controls, controls.Get<ui::TabPage>(L"tabCPUCheck"), *this, kRows);
  // The lookups must follow BuildControls, which creates the controls they ask for.
  list_ = &controls.Get<ui::ListView>(L"lvWin11");
  list_->SetHeaderFont(kHeaderFont);
  summary_ = &controls.Get<ui::Label>(L"lblWin11Summary");
}

void CpuCheckPage::btnCPUCheckClick() { host_.ShowCpuInfo(); }

void CpuCheckPage::btnWin11CheckClick() {
  const HCURSOR previous = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  const platform::ScopeExit restore([previous] { SetCursor(previous); });
  const Windows11Report report = EvaluateWindows11(facts_->Read());
  std::vector<std::vector<std::wstring>> rows;
  // The cells follow the order of kWin11Columns: requirement, result, value.
  for (const RequirementRow& row : report.rows) rows.push_back({row.requirement, OutcomeText(row.outcome), row.value});
  // A closing row of fixed texts that does not depend on the facts read.
  rows.push_back({kProcessorListRequirement, kProcessorListResult, kProcessorListNote});
  list_->SetRows(rows);
  summary_->SetText(report.summary);
}

}  // namespace sysinfo
