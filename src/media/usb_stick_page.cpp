#include "media/usb_stick_page.h"

#include <algorithm>

#include "host/app_paths.h"
#include "imaging/imaging_commands.h"
#include "media/media_commands.h"
#include "media/usb_stick_commands.h"
#include "platform/elevated_output.h"
#include "platform/file_system.h"
#include "platform/folder_tree.h"
#include "platform/scope_exit.h"

namespace media {
namespace {

using ui::Kind;
constexpr const wchar_t* kGroup = L"GroupBox30";

const ui::ControlRow<UsbStickPage> kRows[] = {
    {{.kind = Kind::GroupBox, .name = kGroup, .x = 56, .y = 0, .w = 620, .h = 292,
      .text = L"USB-Stick aus dem Installationsordner schreiben"}},
    {{.kind = Kind::Label, .name = L"Label40", .parent = kGroup, .x = 15, .y = 30, .text = L"Installationsordner:"}},
    {{.kind = Kind::Edit, .name = L"edtStickFolder", .parent = kGroup, .x = 185, .y = 26, .w = 395, .h = 25,
      .flags = ui::kReadOnly}},
    // The folder is chosen on "1. Vorbereitungen": its button leads there.
    {{.kind = Kind::Button, .name = L"btnStickFolder", .parent = kGroup, .x = 580, .y = 26, .w = 25, .h = 25,
      .text = L"..."},
     &UsbStickPage::btnStickFolderClick},
    {{.kind = Kind::Label, .name = L"Label41", .parent = kGroup, .x = 15, .y = 66, .text = L"USB-Datenträger:"}},
    {{.kind = Kind::ComboBox, .name = L"cbUsbDisk", .parent = kGroup, .x = 185, .y = 62, .w = 300, .h = 25,
      .flags = ui::kListOnly}},
    {{.kind = Kind::Button, .name = L"btnRefreshDisks", .parent = kGroup, .x = 495, .y = 60, .w = 110, .h = 29,
      .text = L"Aktualisieren"},
     &UsbStickPage::btnRefreshDisksClick},
    {{.kind = Kind::CheckBox, .name = L"chkImageFile", .parent = kGroup, .x = 15, .y = 102, .w = 300, .h = 20,
      .text = L"Stattdessen in Image-Datei schreiben:"},
     &UsbStickPage::chkImageFileClick},
    {{.kind = Kind::FileEdit, .name = L"edtImageFile", .parent = kGroup, .x = 320, .y = 99, .w = 285, .h = 27,
      .flags = ui::kNewFileAllowed, .dialogTitle = L"Image-Datei", .filter = kImageFilter}},
    {{.kind = Kind::Label, .name = L"Label42", .parent = kGroup, .x = 15, .y = 140, .text = L"Partitionsschema:"}},
    {{.kind = Kind::RadioButton, .name = L"rdMBR", .parent = kGroup, .x = 185, .y = 139, .w = 200, .h = 20,
      .text = L"MBR (BIOS und UEFI)"}},
    {{.kind = Kind::RadioButton, .name = L"rdGPT", .parent = kGroup, .x = 395, .y = 139, .w = 200, .h = 20,
      .text = L"GPT (nur UEFI)"}},
    {{.kind = Kind::Label, .name = L"Label43", .parent = kGroup, .x = 15, .y = 176, .text = L"Datenträgername:"}},
    {{.kind = Kind::Edit, .name = L"edtVolumeLabel", .parent = kGroup, .x = 185, .y = 172, .w = 150, .h = 25,
      .text = kDefaultVolumeLabel}},
    {{.kind = Kind::CheckBox, .name = L"chkVerify", .parent = kGroup, .x = 15, .y = 210, .w = 300, .h = 20,
      .text = L"Nach dem Schreiben prüfen"}},
    {{.kind = Kind::Button, .name = L"btnWriteStick", .parent = kGroup, .x = 15, .y = 242, .w = 210, .h = 36,
      .text = L"Stick schreiben", .flags = ui::kShield},
     &UsbStickPage::btnWriteStickClick},
};

std::wstring TrimBlanks(const std::wstring& text) {
  const size_t first = text.find_first_not_of(L" \t");
  if (first == std::wstring::npos) return L"";
  return text.substr(first, text.find_last_not_of(L" \t") - first + 1);
}

std::wstring FolderOf(const std::wstring& path) {
  const size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? L"" : path.substr(0, slash + (slash == 2 && path[1] == L':' ? 1 : 0));
}

}  // namespace

UsbStickPage::UsbStickPage(host::PageHost& host, ui::ControlRegistry& controls) : host_(host) {
  ui::TabPage& page = controls.Get<ui::TabPage>(L"tabUsbStick");
  ui::BuildControls<UsbStickPage>(controls, page, *this, kRows);
  page.onShow = [this] { tabUsbStickShow(); };
  folder_ = &controls.Get<ui::Edit>(L"edtStickFolder");
  disks_ = &controls.Get<ui::ComboBox>(L"cbUsbDisk");
  refresh_ = &controls.Get<ui::Button>(L"btnRefreshDisks");
  imageBox_ = &controls.Get<ui::CheckBox>(L"chkImageFile");
  imageFile_ = &controls.Get<ui::PickerEdit>(L"edtImageFile");
  gpt_ = &controls.Get<ui::RadioButton>(L"rdGPT");
  label_ = &controls.Get<ui::Edit>(L"edtVolumeLabel");
  verify_ = &controls.Get<ui::CheckBox>(L"chkVerify");
  SendMessageW(label_->Handle(), EM_LIMITTEXT, 11, 0);
  lister_.redirect = true;
  lister_.utf8Output = true;
  lister_.keepTabs = true;
  lister_.ownProcessTree = true;
  lister_.startupWindow = platform::ConsoleProcess::StartupWindow::Hidden;
  // A text that does not start a new line is the line before, now longer.
  lister_.onRead = [this](std::wstring_view text, bool newLine) {
    if (newLine || listing_.empty()) listing_.emplace_back(text);
    else listing_.back() = text;
  };
  lister_.onTerminate = [this](DWORD) { FillDisks(listing_); };
  controls.Get<ui::RadioButton>(L"rdMBR").SetChecked(true);
  verify_->SetChecked(true);
  // A field without text of its own is named, for screen readers, by the label before it.
  ui::LabelFor(controls.Get<ui::Label>(L"Label40"), *folder_);
  ui::LabelFor(controls.Get<ui::Label>(L"Label41"), *disks_);
  ui::LabelFor(controls.Get<ui::Label>(L"Label42"), controls.Get<ui::RadioButton>(L"rdMBR"));
  ui::LabelFor(controls.Get<ui::Label>(L"Label43"), *label_);
  // The two schemes are one stop for the Tab key, and the arrow keys choose between them,
  // as in any group of radio buttons: the group starts at MBR and ends before the name;
  // the dialog manager clicks only automatic radio buttons when an arrow key reaches them.
  for (HWND first : {controls.Get<ui::RadioButton>(L"rdMBR").Handle(), label_->Handle()})
    SetWindowLongPtrW(first, GWL_STYLE, GetWindowLongPtrW(first, GWL_STYLE) | WS_GROUP);
  for (HWND radio : {controls.Get<ui::RadioButton>(L"rdMBR").Handle(), gpt_->Handle()})
    SetWindowLongPtrW(radio, GWL_STYLE, (GetWindowLongPtrW(radio, GWL_STYLE) & ~BS_TYPEMASK) | BS_AUTORADIOBUTTON);
  // Read first: the picture that leads back, then the group.
  SetWindowPos(controls.Get<ui::Control>(L"Image14").Handle(), HWND_TOP, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  ShowTarget();
}

void UsbStickPage::tabUsbStickShow() {
  ShowTarget();  // the box may have been restored from the settings
  ShowFolder(host_.InstallationFilesFolder());
  RefreshDisks(false);
}

void UsbStickPage::ShowFolder(const std::wstring& folder) {
  if (NoFolderChosen(folder) || !platform::FileExists(BootWimPath(folder))) {
    folder_->SetText(folder);
    return;
  }
  folder_->SetText(FolderWithSize(folder, platform::FolderBytes(platform::UserPath(folder)).length));
}

void UsbStickPage::ShowTarget() {
  const bool image = imageBox_->Checked();
  imageFile_->SetEnabled(image);
  disks_->SetEnabled(!image);
  refresh_->SetEnabled(!image);
}

void UsbStickPage::chkImageFileClick() { ShowTarget(); }

void UsbStickPage::btnStickFolderClick() { host_.ShowPage(host::MainPage::Prepare); }

bool UsbStickPage::InstallImageThereOrAccepted(const std::wstring& folder) {
  const std::vector<std::wstring> images = InstallImagePaths(folder);
  if (std::any_of(images.begin(), images.end(), [](const std::wstring& path) { return platform::FileExists(path); }))
    return true;
  // Yes is right for a stick that is only to start Windows PE, which needs boot.wim alone.
  return host_.ShowMessage(kNoInstallImageQuestion, platform::MsgKind::Warning, platform::MsgButtons::YesNoDefaultNo) ==
         platform::MsgResult::Yes;
}

void UsbStickPage::btnRefreshDisksClick() { RefreshDisks(true); }

ProtectedDrives UsbStickPage::Protected(const std::wstring& folder) const {
  wchar_t windows[MAX_PATH] = {};
  GetWindowsDirectoryW(windows, MAX_PATH);
  return ProtectedDrives{DriveLetterOf(windows), DriveLetterOf(platform::FullPath(host_.AppDir())),
                         DriveLetterOf(platform::UserPath(folder))};
}

void UsbStickPage::RefreshDisks(bool userAsked) {
  if (lister_.GetState() != platform::ConsoleProcess::State::Ready) return;  // its end fills the list
  const std::wstring writer = UsbWriterPath(host_.AppDir());
  if (!platform::FileExists(writer)) {
    if (userAsked) host_.ShowError(UsbWriterMissingMessage(host_.AppDir()));
    return;
  }
  listing_.clear();
  listingAsked_ = userAsked;
  lister_.commandLine = UsbWriterListCommand(host_.AppDir());
  try {
    lister_.Run();
  } catch (const platform::AppError&) {
    if (userAsked) throw;
  }
}

void UsbStickPage::FillDisks(const std::vector<std::wstring>& lines) {
  const int chosen = disks_->ItemIndex();
  const int chosenNumber =
      chosen >= 0 && static_cast<size_t>(chosen) < offered_.size() ? offered_[static_cast<size_t>(chosen)].number : -1;
  listed_ = ParseDiskList(lines);
  offered_ = OfferDisks(listed_, Protected(host_.InstallationFilesFolder()));
  std::vector<std::wstring> names;
  int index = offered_.empty() ? -1 : 0;
  for (size_t i = 0; i < offered_.size(); ++i) {
    names.push_back(offered_[i].name);
    if (offered_[i].number == chosenNumber) index = static_cast<int>(i);  // the choice stays on its disk
  }
  disks_->SetItems(names);
  disks_->SetItemIndex(index);
  // "Aktualisieren" answers on the status line: an empty list never without a word.
  if (listingAsked_) host_.SetStatus(offered_.empty() ? kNoUsbDisks : L"");
  listingAsked_ = false;
}

std::optional<OfferedDisk> UsbStickPage::ChosenDisk(const std::wstring& folder, unsigned long long filesBytes) {
  const int index = disks_->ItemIndex();
  if (index < 0 || static_cast<size_t>(index) >= offered_.size()) {
    host_.ShowError(kNoDiskChosen);
    return std::nullopt;
  }
  // Judged again now: the installation folder may have changed since the list was made.
  const std::vector<OfferedDisk> now = OfferDisks(listed_, Protected(folder));
  const int number = offered_[static_cast<size_t>(index)].number;
  const auto disk = std::find_if(now.begin(), now.end(), [number](const OfferedDisk& d) { return d.number == number; });
  if (disk == now.end()) {
    host_.ShowError(kNoDiskChosen);
    return std::nullopt;
  }
  if (disk->refusal != DiskRefusal::None) {
    host_.ShowError(DiskRefusalMessage(disk->refusal));
    return std::nullopt;
  }
  if (disk->sizeBytes < StickBytesNeeded(filesBytes)) {
    host_.ShowError(StickTooSmallMessage(disk->sizeBytes, StickBytesNeeded(filesBytes)));
    return std::nullopt;
  }
  if (!InstallImageThereOrAccepted(folder)) return std::nullopt;
  if (host_.ShowMessage(EraseQuestion(disk->name), platform::MsgKind::Confirmation,
                        platform::MsgButtons::YesNoDefaultNo) != platform::MsgResult::Yes)
    return std::nullopt;
  return *disk;
}

std::optional<std::wstring> UsbStickPage::ImageTarget(const std::wstring& folder) {
  const std::wstring raw = TrimBlanks(imageFile_->Text());
  if (raw.empty()) {
    host_.ShowError(kNoImageFile);
    return std::nullopt;
  }
  // A relative name would land in whatever folder the program runs in.
  if (!IsFullPath(raw)) {
    host_.ShowError(kImagePathNotFull);
    return std::nullopt;
  }
  const std::wstring target = platform::UserPath(raw);
  // The writer reads the folder while it writes the image: an image inside it would be read too.
  if (PathInFolder(target, folder)) {
    host_.ShowError(kImageInInstallationFolder);
    return std::nullopt;
  }
  if (!platform::DirectoryExists(FolderOf(target))) {
    host_.ShowError(kImageFolderMissing);
    return std::nullopt;
  }
  if (!InstallImageThereOrAccepted(folder)) return std::nullopt;
  if (platform::FileExists(target)) {
    if (host_.ShowMessage(imaging::OverwriteQuestion(raw), platform::MsgKind::Confirmation,
                          platform::MsgButtons::OkCancel) != platform::MsgResult::Ok)
      return std::nullopt;
    // The writer makes the image anew, at the size it needs, and removes it when cancelled.
    if (!DeleteFileW(target.c_str())) platform::RaiseLastError();
  }
  return target;
}

void UsbStickPage::btnWriteStickClick() {
  // A job still running keeps its page, its status line and its files.
  if (!host_.RunnerFree()) return;
  const std::wstring chosenFolder = host_.InstallationFilesFolder();
  // An empty field would be looked for at the root of the current drive.
  if (NoFolderChosen(chosenFolder)) {
    host_.ShowError(kNoInstallationFolderChosen);
    return;
  }
  if (!platform::FileExists(BootWimPath(chosenFolder))) {
    host_.ShowError(kNoInstallationFolder);
    return;
  }
  const std::wstring writer = UsbWriterPath(host_.AppDir());
  if (!platform::FileExists(writer)) {
    host_.ShowError(UsbWriterMissingMessage(host_.AppDir()));
    return;
  }
  const std::wstring label = label_->Text();
  if (!ValidVolumeLabel(label)) {
    host_.ShowError(kBadVolumeLabel);
    return;
  }
  // Full, once: the writer runs elevated, in a folder of its own.
  const std::wstring folder = platform::UserPath(chosenFolder);
  const unsigned long long filesBytes = platform::FolderBytes(folder).length;
  folder_->SetText(FolderWithSize(chosenFolder, filesBytes));
  const bool image = imageBox_->Checked();
  std::wstring target;
  std::optional<unsigned long long> imageBytes;
  if (image) {
    const auto file = ImageTarget(folder);
    if (!file) return;
    target = *file;
    imageBytes = ImageFileBytes(filesBytes);
  } else {
    const auto disk = ChosenDisk(folder, filesBytes);
    if (!disk) return;
    target = PhysicalDrivePath(disk->number);
  }
  const StickChoices choices{.gpt = gpt_->Checked(), .label = label, .verify = verify_->Checked()};
  host_.SetStatus(image ? kWritingImage : kWritingStick);
  host_.ShowPage(host::MainPage::Log);
  host_.ProcessMessages();
  Outcome outcome = Outcome::Failed;
  const platform::ScopeExit endStep([this, &outcome, image] { ShowOutcome(outcome, image); });
  outcome = Write(UsbWriterParameters(choices, folder, target, imageBytes), image ? target : L"", choices.verify);
}

UsbStickPage::Outcome UsbStickPage::Write(const std::wstring& parameters, const std::wstring& imageFile, bool verify) {
  host::RunResult run;
  try {
    run = host_.RunElevatedWithOutput(UsbWriterPath(host_.AppDir()), parameters);
  } catch (const platform::ElevationRefused&) {
    return Outcome::Refused;
  }
  const bool complete = run.exitCode == 0 && !run.cancelled;
  // A half image is of no use: the writer removes one it made when it stops; what is left
  // of this run goes here. After "Abbrechen" the writer can no longer write into the log,
  // so the page says what is left.
  if (!complete && !imageFile.empty()) {
    const bool left = platform::FileExists(imageFile);
    if ((left && DeleteFileW(imageFile.c_str())) || (!left && run.cancelled)) host_.AppendToLog(kImageRemovedLine);
  }
  if (run.cancelled && imageFile.empty()) host_.AppendToLog(kStickCancelledLine);
  if (run.cancelled) return Outcome::Cancelled;
  if (!complete) return Outcome::Failed;
  return verify ? Outcome::Verified : Outcome::Done;
}

void UsbStickPage::ShowOutcome(Outcome outcome, bool image) {
  switch (outcome) {
    case Outcome::Done: host_.SetStatus(image ? kImageDone : kStickDone); break;
    case Outcome::Verified:
      host_.SetStatus(std::wstring(image ? kImageDone : kStickDone) + kVerifyPassedSuffix);
      break;
    case Outcome::Failed: host_.SetStatus(image ? kImageFailed : kStickFailed); break;
    case Outcome::Cancelled: host_.SetStatus(image ? kImageCancelled : kStickCancelled); break;
    case Outcome::Refused: host_.SetStatus(kElevationRefused); break;
  }
  host_.OpenToolsLink(host::kUsbStickLink);
}

}  // namespace media
