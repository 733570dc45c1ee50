/*
 * Captures the chosen drive into a WIM file by starting dism.exe with parameters built from the
 * page's fields. A click runs in a fixed order: make sure the tools are there, check name and
 * target, ask before overwriting, check the drive, then launch. The state to watch is the capture
 * button: EnsureDismTools may hand it back disabled, so each way out of the handler after that has
 * to enable it again.
 */
#include "imaging/wim_capture_page.h"

#include "imaging/dism_tools.h"
#include "imaging/imaging_commands.h"
#include "platform/file_system.h"
#include "platform/scope_exit.h"

namespace imaging {
namespace {

using ui::Kind;
constexpr const wchar_t* kGroup = L"GroupBox5";
// Read once at program start, so a later change of the system colours does not reach it. It must
// stay above kRows, which copies it: within one source file such values are set from top to
// bottom.
const COLORREF kButtonFace = GetSysColor(COLOR_BTNFACE);

// The list items are the words CompressionArgument translates; "maximum" is preset and is also
// what it falls back to.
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
      .background = kButtonFace,
      .drives = ui::DriveList::kRemovable | ui::DriveList::kFixed | ui::DriveList::kRemote | ui::DriveList::kCdRom, .itemHeight = 19, .textOffset = 4}},
    {{.kind = Kind::Label, .name = L"Label10", .parent = kGroup, .x = 12, .y = 128, .w = 69, .h = 19,
      .text = L"Ziel-WIM:"}},
    {{.kind = Kind::FileEdit, .name = L"edtWIMFile", .parent = kGroup, .x = 152, .y = 125, .w = 393, .h = 27,
      .flags = ui::kNewFileAllowed, .filter = L"WIM-Datei|*.wim|All files (*.*)|*.*"}},
    {{.kind = Kind::Label, .name = L"Label11", .parent = kGroup, .x = 12, .y = 161, .w = 97, .h = 19,
      .text = L"Kompression:"}},
    {{.kind = Kind::ComboBox, .name = L"ComboBox1", .parent = kGroup, .x = 152, .y = 158, .w = 201, .h = 27,
      .text = L"maximum", .items = L"keine\nmaximum\nschnell"}},
    {{.kind = Kind::Label, .name = L"Label12", .parent = kGroup, .x = 12, .y = 194, .w = 47, .h = 19,
      .text = L"Name:"}},
    {{.kind = Kind::Edit, .name = L"edtName", .parent = kGroup, .x = 152, .y = 191, .w = 201, .h = 27}},
    {{.kind = Kind::Button, .name = L"btnWimCapture", .parent = kGroup, .x = 12, .y = 236, .w = 217, .h = 33,
      .text = L"WIM-Capture starten", .flags = ui::kShield},
     &WimCapturePage::btnWimCaptureClick},
};

}  // namespace

// BuildControls must run first, because the lookups below ask for controls its rows create. The
// pointers are not owned.
WimCapturePage::WimCapturePage(host::PageHost& host, ui::ControlRegistry& controls) : host_(host) {
  ui::BuildControls<WimCapturePage>(controls, controls.Get<ui::TabPage>(L"TabSheet9"), *this, kRows);
  sourceDrive_ = &controls.Get<ui::DriveList>(L"drvSource");
  wimFile_ = &controls.Get<ui::PickerEdit>(L"edtWIMFile");
  compression_ = &controls.Get<ui::ComboBox>(L"ComboBox1");
  imageName_ = &controls.Get<ui::Edit>(L"edtName");
  capture_ = &controls.Get<ui::Button>(L"btnWimCapture");
}

// For the checks made before the guard in btnWimCaptureClick exists. After a successful download
// EnsureDismTools leaves the button disabled, so an error return without this call would lock the
// page.
void WimCapturePage::Fail(const std::wstring& text) {
  host_.ShowError(text);
  capture_->SetEnabled(true);
}

void WimCapturePage::btnWimCaptureClick() {
  // On false the button is already enabled again, so a plain return is enough here.
  if (!EnsureDismTools(host_, capture_)) return;
  const std::wstring dism = DismExePath(host_);
  if (!platform::FileExists(dism)) return Fail(DismMissingMessage(dism));
  const std::wstring name = imageName_->Text();
  if (name.empty()) return Fail(EmptyFieldMessage(L"Name"));
  // Both texts go between quotation marks on an elevated command line.
  if (name.find(L'"') != std::wstring::npos) return Fail(QuoteInFieldMessage(L"Name"));
  const std::wstring rawTarget = wimFile_->Text();
  if (rawTarget.empty()) return Fail(EmptyFieldMessage(L"Ziel-Wim"));
  if (rawTarget.find(L'"') != std::wstring::npos) return Fail(QuoteInFieldMessage(L"Ziel-Wim"));
  // Full, once: the check and DISM, which runs elevated in a folder of its own, mean one file.
  const std::wstring target = platform::UserPath(TrimBlanks(rawTarget));
  // The check uses the full path, while the question shows the text as typed.
  if (platform::FileExists(target)) {
    const platform::MsgResult answer = host_.ShowMessage(OverwriteQuestion(rawTarget), platform::MsgKind::Confirmation,
                                                         platform::MsgButtons::OkCancel);
    // Cancelling is no error, so Fail with its message does not fit and the button is enabled by
    // hand.
    if (answer != platform::MsgResult::Ok) {
      capture_->SetEnabled(true);
      return;
    }
  }
  const wchar_t drive = sourceDrive_->Drive();
  if (!drive) return Fail(kNoDriveSelected);  // else a NUL character would stand in the command line
  capture_->SetEnabled(false);
  // From here on the guard replaces the manual enabling. It runs as soon as LaunchProgram returns.
  const platform::ScopeExit enableAgain([this] { capture_->SetEnabled(true); });
  const std::wstring compression = compression_->Text();
  // No working folder is given, so a relative target would depend on where DISM starts; the full
  // path made above avoids that. The name is trimmed only here, after the checks.
  host_.LaunchProgram(dism, L"", DismCaptureParameters(target, drive, TrimBlanks(name), compression));
}

}  // namespace imaging
