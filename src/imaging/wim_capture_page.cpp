#include "imaging/wim_capture_page.h"

#include "app/main_form.h"
#include "imaging/dism_tools.h"
#include "imaging/imaging_commands.h"
#include "platform/dialogs.h"
#include "platform/file_system.h"
#include "platform/scope_exit.h"

namespace imaging {
namespace {

using ui::Kind;
constexpr const wchar_t* kGroup = L"GroupBox5";

const ui::ControlRow<WimCapturePage> kRows[] = {
    {{.kind = Kind::GroupBox, .name = kGroup, .x = 55, .y = 9, .w = 560, .h = 294,
      .text = L"Laufwerk als WIM erfassen"}},
    {{.kind = Kind::Label, .name = L"Label35", .parent = kGroup, .x = 7, .y = 24, .w = 553, .h = 59,
      .text = L"Dieses Tools dient dazu, eine eingehängte VHD-Datei als WIM zu erfassen. Der Inhalt der WIM-Datei "
              L"lässt sich dann auf die Festplatte kopieren (siehe Hilfe).",
      .flags = ui::kWordWrap}},
    {{.kind = Kind::Label, .name = L"Label9", .parent = kGroup, .x = 12, .y = 92, .w = 125, .h = 25,
      .text = L"Quell-LW (VHD):"}},
    {{.kind = Kind::DriveList, .name = L"drvSource", .parent = kGroup, .x = 152, .y = 89, .w = 393, .h = 25,
      .drives = ui::DriveList::kRemovable | ui::DriveList::kFixed | ui::DriveList::kRemote | ui::DriveList::kCdRom,
      .tabOrder = 4}},
    {{.kind = Kind::Label, .name = L"Label10", .parent = kGroup, .x = 12, .y = 128, .w = 69, .h = 19,
      .text = L"Ziel-WIM:"}},
    {{.kind = Kind::FileEdit, .name = L"edtWIMFile", .parent = kGroup, .x = 152, .y = 125, .w = 393, .h = 27,
      .filter = L"WIM-Datei|*.wim|All files (*.*)|*.*", .tabOrder = 0}},
    {{.kind = Kind::Label, .name = L"Label11", .parent = kGroup, .x = 12, .y = 161, .w = 97, .h = 19,
      .text = L"Kompression:"}},
    {{.kind = Kind::ComboBox, .name = L"ComboBox1", .parent = kGroup, .x = 152, .y = 158, .w = 201, .h = 27,
      .text = L"maximum", .items = L"keine\nmaximum\nschnell", .tabOrder = 1}},
    {{.kind = Kind::Label, .name = L"Label12", .parent = kGroup, .x = 12, .y = 194, .w = 47, .h = 19,
      .text = L"Name:"}},
    {{.kind = Kind::Edit, .name = L"edtName", .parent = kGroup, .x = 152, .y = 191, .w = 201, .h = 27,
      .tabOrder = 3}},
    {{.kind = Kind::Button, .name = L"btnWimCapture", .parent = kGroup, .x = 12, .y = 236, .w = 217, .h = 33,
      .text = L"WIM-Capture starten", .flags = ui::kShield, .tabOrder = 2},
     &WimCapturePage::btnWimCaptureClick},
};

}  // namespace

WimCapturePage::WimCapturePage(app::TForm1& form) : form_(form) {
  ui::BuildControls<WimCapturePage>(form.Controls(), form.Get<ui::TabPage>(L"TabSheet9"), *this, kRows);
}

void WimCapturePage::Fail(const std::wstring& text) {
  form_.ShowError(text);
  form_.Get<ui::Button>(L"btnWimCapture").SetEnabled(true);
}

void WimCapturePage::btnWimCaptureClick() {
  ui::Button& button = form_.Get<ui::Button>(L"btnWimCapture");
  if (!EnsureDismTools(form_, &button)) return;
  const std::wstring dism = DismExePath(form_);
  if (!platform::FileExists(dism)) return Fail(DismMissingMessage(dism));
  const std::wstring name = form_.Get<ui::Control>(L"edtName").Text();
  if (name.empty()) return Fail(EmptyFieldMessage(L"Name"));
  // Both texts go between quotation marks on an elevated command line.
  if (name.find(L'"') != std::wstring::npos) return Fail(QuoteInFieldMessage(L"Name"));
  const std::wstring rawTarget = form_.Get<ui::Control>(L"edtWIMFile").Text();
  if (rawTarget.empty()) return Fail(EmptyFieldMessage(L"Ziel-Wim"));
  if (rawTarget.find(L'"') != std::wstring::npos) return Fail(QuoteInFieldMessage(L"Ziel-Wim"));
  const std::wstring target = TrimBlanks(rawTarget);
  if (platform::FileExists(target)) {
    const platform::MsgResult answer = platform::Dialogs().Message(
        form_.Handle(), OverwriteQuestion(rawTarget), platform::MsgKind::Confirmation, platform::MsgButtons::OkCancel);
    if (answer != platform::MsgResult::Ok) {
      button.SetEnabled(true);
      return;
    }
  }
  const wchar_t drive = form_.Get<ui::DriveList>(L"drvSource").Drive();
  if (!drive) return Fail(kNoDriveSelected);  // else a NUL character would stand in the command line
  button.SetEnabled(false);
  const platform::ScopeExit enableAgain([&button] { button.SetEnabled(true); });
  const std::wstring compression = form_.Get<ui::ComboBox>(L"ComboBox1").Text();
  form_.LaunchProgram(dism, L"", DismCaptureParameters(target, drive, TrimBlanks(name), compression));
}

}  // namespace imaging
