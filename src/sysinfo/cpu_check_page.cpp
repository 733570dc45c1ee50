#include "sysinfo/cpu_check_page.h"

#include "app/main_form.h"
#include "sysinfo/cpu_info_form.h"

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

CpuCheckPage::CpuCheckPage(app::TForm1& form) : form_(form) {
  ui::BuildControls<CpuCheckPage>(form.Controls(), form.Get<ui::TabPage>(L"tabCPUCheck"), *this, kRows);
}

void CpuCheckPage::btnCPUCheckClick() {
  if (TForm2* window = form_.CpuInfoWindow()) window->ShowModal();
}

}  // namespace sysinfo
