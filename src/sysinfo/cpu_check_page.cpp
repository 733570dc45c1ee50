#include "sysinfo/cpu_check_page.h"


namespace sysinfo {
namespace {

using ui::Kind;

const ui::ControlRow<CpuCheckPage> kRows[] = {
    {{.kind = Kind::GroupBox, .name = L"GroupBox17", .x = 56, .y = 0, .w = 598, .h = 174, .text = L"CPU-Check"}},
    {{.kind = Kind::Label, .name = L"Label24", .parent = L"GroupBox17", .x = 15, .y = 32, .w = 580, .h = 57,
      .text = L"Windows 10 benötigt CPU-Funktionen wie SSE2 und NX (No eXecute Bit).  Klicken Sie auf die "
              L"Schaltfläche. Wenn hinter \"DEPCapable\" der Eintrag \"True\" angezeigt wird, ist NX aktiv.  Hinter "
              L"\"SSE\" muss mindestens auch \"sse2\" auftauchen.",
      .flags = ui::kWordWrap}},
    {{.kind = Kind::Button, .name = L"btnCPUCheck", .parent = L"GroupBox17", .x = 144, .y = 120, .w = 281, .h = 25,
      .text = L"Funktionen der CPU prüfen"},
     &CpuCheckPage::btnCPUCheckClick},
};

}  // namespace

CpuCheckPage::CpuCheckPage(app::PageHost& host, ui::ControlRegistry& controls) : host_(host) {
  ui::BuildControls<CpuCheckPage>(controls, controls.Get<ui::TabPage>(L"tabCPUCheck"), *this, kRows);
}

void CpuCheckPage::btnCPUCheckClick() { host_.ShowCpuInfo(); }

}  // namespace sysinfo
