/*
 * Turns the size, target and disk type typed on the page into VHD.bat in the program folder; no
 * disk is created here, that happens when the user runs the batch file. The constructor builds the
 * controls and keeps pointers to those the handlers read. The "..." button only fills the target
 * field, while the create button checks the input, writes the file and shows it in Explorer.
 */
#include "imaging/vhd_page.h"

#include "imaging/imaging_commands.h"
#include "platform/dialogs.h"
#include "platform/file_system.h"
#include "platform/shell.h"
#include "platform/scope_exit.h"

namespace imaging {
namespace {

using ui::Kind;
constexpr const wchar_t* kGroup = L"GroupBox23";

// The preset texts pass the checks in btnCreateVHDClick: "25000" is a valid size and "Win10.vhdx"
// a usable name. Neither radio button is preset here; the constructor does that.
const ui::ControlRow<VhdPage> kRows[] = {
    {{.kind = Kind::GroupBox, .name = kGroup, .x = 61, .y = 0, .w = 574, .h = 201,
      .text = L"VHD-Script für die Windows-Installation erstellen"}},
    {{.kind = Kind::Label, .name = L"Label29", .parent = kGroup, .x = 24, .y = 40, .w = 87, .h = 19,
      .text = L"Größe (MB):"}},
    {{.kind = Kind::Edit, .name = L"edtVHDSize", .parent = kGroup, .x = 125, .y = 37, .w = 252, .h = 27,
      .text = L"25000"}},
    {{.kind = Kind::Label, .name = L"Label30", .parent = kGroup, .x = 24, .y = 75, .w = 31, .h = 19, .text = L"Ziel:"}},
    {{.kind = Kind::Edit, .name = L"edtVHDTarget", .parent = kGroup, .x = 125, .y = 72, .w = 252, .h = 27,
      .text = L"C:\\Win10.vhdx"}},
    {{.kind = Kind::Button, .name = L"btnSaveVHD", .parent = kGroup, .x = 383, .y = 75, .w = 34, .h = 25, .text = L"..."},
     &VhdPage::btnSaveVHDClick},
    {{.kind = Kind::Label, .name = L"Label32", .parent = kGroup, .x = 24, .y = 117, .w = 71, .h = 19,
      .text = L"VHD-Typ:"}},
    {{.kind = Kind::RadioButton, .name = L"rdFixed", .parent = kGroup, .x = 125, .y = 119, .w = 52, .h = 17,
      .text = L"fest"}},
    {{.kind = Kind::RadioButton, .name = L"rdDynamic", .parent = kGroup, .x = 222, .y = 119, .w = 113, .h = 17,
      .text = L"dynamisch"}},
    {{.kind = Kind::Button, .name = L"btnCreateVHD", .parent = kGroup, .x = 163, .y = 152, .w = 172, .h = 33,
      .text = L"VHD-Script erstellen"},
     &VhdPage::btnCreateVHDClick},
};

}  // namespace

// The controls exist only after BuildControls, so the lookups must follow it. The pointers do not
// own anything; the registry's controls must outlive this page's use of them.
VhdPage::VhdPage(host::PageHost& host, ui::ControlRegistry& controls) : host_(host) {
  ui::BuildControls<VhdPage>(controls, controls.Get<ui::TabPage>(L"TabSheet15"), *this, kRows);
  size_ = &controls.Get<ui::Edit>(L"edtVHDSize");
  target_ = &controls.Get<ui::Edit>(L"edtVHDTarget");
  fixed_ = &controls.Get<ui::RadioButton>(L"rdFixed");
  create_ = &controls.Get<ui::Button>(L"btnCreateVHD");
  // Only rdFixed is read later, so anything but a checked rdFixed means an expandable disk.
  controls.Get<ui::RadioButton>(L"rdDynamic").SetChecked(true);
}

void VhdPage::btnSaveVHDClick() {
  wchar_t windows[MAX_PATH] = {};
  GetWindowsDirectoryW(windows, MAX_PATH);
  platform::FileDialogRequest request;
  request.filter = kVhdFilter;
  // Starts the dialog at the root of the Windows drive: "C:\Windows" is cut to "C:\".
  request.initialPath = std::wstring(windows).substr(0, 3);
  const auto chosen = platform::Dialogs().SaveFile(host_.OwnerWindow(), request);
  if (!chosen) return;
  // An existing file is refused, not offered for overwriting, in line with the batch file, which
  // stops on one as well. The field keeps its old text.
  if (platform::FileExists(*chosen)) return host_.ShowError(kVhdTargetExists);
  target_->SetText(*chosen);
}

void VhdPage::btnCreateVHDClick() {
  create_->SetEnabled(false);
  // Covers the early returns for bad input too.
  const platform::ScopeExit enableAgain([this] { create_->SetEnabled(true); });

  const std::wstring target = TrimBlanks(target_->Text());
  // Written back so that the field shows the text really used.
  target_->SetText(target);
  const bool fixedSize = fixed_->Checked();
  const std::wstring drivePart = VhdDrivePart(target);
  const std::wstring fileName = VhdFileName(target);
  // The user runs the batch file with administrator rights: nothing typed may add commands.
  const auto size = VhdSize(size_->Text());
  // Both checks come before the write, so bad input leaves an earlier VHD.bat as it was.
  if (!size) return host_.ShowError(kVhdSizeInvalid);
  if (!VhdFileNameUsable(fileName)) return host_.ShowError(kVhdNameInvalid);

  const std::wstring& appDir = host_.AppDir();
  // Folders in the target are dropped: "D:\disks\a.vhdx" puts only "a.vhdx" into the script and
  // "D:\" into the message below.
  platform::WriteTextLines(appDir + L"VHD.bat", VhdScriptLines(*size, fileName, fixedSize));
  host_.SetStatus(appDir + L"VHD.bat erstellt");
  host_.ShowMessage(VhdCreatedMessage(appDir, drivePart), platform::MsgKind::Information, platform::MsgButtons::Ok);
  platform::ShellOpen({host_.OwnerWindow(), L"open", L"explorer.exe", L"/e,/select,\"" + appDir + L"VHD.bat\"", L"",
                       SW_SHOWNORMAL});
}

}  // namespace imaging
