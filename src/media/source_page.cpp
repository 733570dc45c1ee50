#include "media/source_page.h"

#include "media/delete_guard.h"
#include "media/media_commands.h"
#include "platform/file_system.h"
#include "platform/folder_tree.h"
#include "platform/scope_exit.h"

namespace media {
namespace {

using ui::Kind;
constexpr const wchar_t* kGroup = L"GroupBox1";

const ui::ControlRow<SourcePage> kRows[] = {
    {{.kind = Kind::GroupBox, .name = kGroup, .w = 606, .h = 326,
      .text = L" DVD-Laufwerk, ISO-Datei oder Verzeichnis auswählen:"}},
    {{.kind = Kind::Label, .name = L"Label1", .parent = kGroup, .x = 24, .y = 32,
      .text = L"Hier geben Sie an, wo die Windows-Installations-Dateien liegen."}},
    {{.kind = Kind::RadioButton, .name = L"RadioButton1", .parent = kGroup, .x = 24, .y = 71, .w = 145, .h = 17,
      .text = L"DVD-Laufwerk:"},
     &SourcePage::RadioButton1Click},
    {{.kind = Kind::DriveList, .name = L"JvDriveCombo1", .parent = kGroup, .x = 183, .y = 65, .w = 386, .h = 25,
      .drives = ui::DriveList::kCdRom}},
    {{.kind = Kind::RadioButton, .name = L"RadioButton2", .parent = kGroup, .x = 24, .y = 101, .w = 145, .h = 17,
      .text = L"ISO-Datei:"},
     &SourcePage::RadioButton2Click},
    {{.kind = Kind::FileEdit, .name = L"edtISOFolder", .parent = kGroup, .x = 183, .y = 96, .w = 386, .h = 27,
      .dialogTitle = L"Datei öffnen", .filter = L"ISO-Dateien (*.iso)|*.iso|Alle Dateien (*.*)|*.*"}},
    {{.kind = Kind::RadioButton, .name = L"RadioButton3", .parent = kGroup, .x = 24, .y = 134, .w = 145, .h = 17,
      .text = L"Verzeichnis:"},
     &SourcePage::RadioButton3Click},
    {{.kind = Kind::FolderEdit, .name = L"edtFileFolder", .parent = kGroup, .x = 183, .y = 129, .w = 386, .h = 27}},
    {{.kind = Kind::Label, .name = L"Label2", .parent = kGroup, .x = 24, .y = 165,
      .text = L"In welches Verzeichnis wollen Sie die Installationsdateien kopieren?"}},
    {{.kind = Kind::FolderEdit, .name = L"edtTargetDirFiles", .parent = kGroup, .x = 24, .y = 193, .w = 545, .h = 27}},
    {{.kind = Kind::Button, .name = L"btnStart", .parent = kGroup, .x = 24, .y = 231, .w = 175, .h = 41,
      .text = L"Dateien kopieren"},
     &SourcePage::btnStartClick},
};

bool TrimmedEmpty(const std::wstring& text) { return text.find_first_not_of(L" \t") == std::wstring::npos; }

}  // namespace

SourcePage::SourcePage(host::PageHost& host, ui::ControlRegistry& controls, ui::TabPage& page) : host_(host) {
  ui::BuildControls<SourcePage>(controls, page, *this, kRows);
  dvdSource_ = &controls.Get<ui::RadioButton>(L"RadioButton1");
  isoSource_ = &controls.Get<ui::RadioButton>(L"RadioButton2");
  folderSource_ = &controls.Get<ui::RadioButton>(L"RadioButton3");
  dvdDrive_ = &controls.Get<ui::DriveList>(L"JvDriveCombo1");
  isoFile_ = &controls.Get<ui::PickerEdit>(L"edtISOFolder");
  sourceFolder_ = &controls.Get<ui::PickerEdit>(L"edtFileFolder");
  targetFolder_ = &controls.Get<ui::PickerEdit>(L"edtTargetDirFiles");
  start_ = &controls.Get<ui::Button>(L"btnStart");
  // Typing into a source's field (or clicking into it, or browsing) chooses that source.
  isoFile_->onUserInput = [this] { isoSource_->SetChecked(true); };
  sourceFolder_->onUserInput = [this] { folderSource_->SetChecked(true); };
}

void SourcePage::EnableCopy(bool enabled) {
  targetFolder_->SetEnabled(enabled);
  start_->SetEnabled(enabled);
}

void SourcePage::RadioButton1Click() { EnableCopy(true); }
void SourcePage::RadioButton2Click() { EnableCopy(true); }
void SourcePage::RadioButton3Click() { EnableCopy(false); }

std::wstring SourcePage::InstallationFilesFolder() {
  // Full, so that the tools find it from whatever folder they run in.
  return platform::UserPath(folderSource_->Checked() ? sourceFolder_->Text() : targetFolder_->Text());
}

bool SourcePage::TargetUsable(const std::wstring& target, const std::wstring& isoFile) {
  // An empty field would make every path relative to the current drive, and a quotation
  // mark would end a quoted path on 7-Zip's command line.
  if (TrimmedEmpty(target) || ContainsQuote(target) || (isoSource_->Checked() && ContainsQuote(isoFile))) {
    host_.ShowError(kBadTargetFolder);
    return false;
  }
  return true;
}

bool SourcePage::SourceReady(const std::wstring& isoFile) {
  if (dvdSource_->Checked()) {
    const wchar_t drive = dvdDrive_->Drive();
    // Without a drive the check must not fall back to the root of the current drive.
    if (drive && platform::FileExists(std::wstring(1, drive) + L":\\sources\\boot.wim")) return true;
    host_.ShowError(kDvdFilesMissing);
    return false;
  }
  if (!isoSource_->Checked()) return true;
  if (!platform::FileExists(isoFile)) {
    host_.ShowError(kIsoFileMissing);
    return false;
  }
  if (!platform::FileExists(SevenZipPath(host_.AppDir()))) {
    host_.ShowMessage(kSevenZipMissing, platform::MsgKind::Plain, platform::MsgButtons::Ok);
    return false;
  }
  return true;
}

SourcePage::Answer SourcePage::AskAndDeleteTarget(const std::wstring& target, const std::wstring& isoFile) {
  // What the copy reads from, and the program itself, must not go with the folder.
  std::vector<std::wstring> keep = {host_.AppDir()};
  if (isoSource_->Checked()) keep.push_back(isoFile);
  if (folderSource_->Checked()) keep.push_back(platform::UserPath(sourceFolder_->Text()));
  if (dvdSource_->Checked() && dvdDrive_->Drive()) keep.push_back(std::wstring(1, dvdDrive_->Drive()) + L":\\");
  if (FolderHoldsAny(target, keep)) {
    host_.ShowError(kTargetHoldsSource);
    return Answer::Refused;
  }
  // Never empty a drive, the program folder or a folder above it, under whatever name: such
  // a target is refused before the question, so a delete is asked for only where it can run.
  if (!FolderSafeToDelete(target, host_.AppDir())) {
    host_.ShowError(kTargetNotDeletable);
    return Answer::Refused;
  }
  const platform::MsgResult answer =
      host_.ShowMessage(kAskDeleteTarget, platform::MsgKind::Confirmation, platform::MsgButtons::YesNo);
  if (answer != platform::MsgResult::Yes) return Answer::Declined;
  // Judged again: the folder may have changed while the question was open.
  const auto folder = FolderSafeToDelete(target, host_.AppDir());
  if (!folder) {
    host_.ShowError(kBadTargetFolder);
    return Answer::Refused;
  }
  BetweenCheckAndDelete();
  // The delete holds on to the folder judged above: changed for another (a link) since, it
  // is refused.
  const platform::DeleteOutcome outcome = platform::DeleteFolderTree(*folder);
  if (!outcome.judged) {
    host_.ShowError(kBadTargetFolder);
    return Answer::Refused;
  }
  // Whatever stayed (a link the system would only follow, a locked file) could lead the
  // copy or 7-Zip out of the folder, or mix old files with new ones.
  if (!outcome.left.empty()) {
    host_.ShowError(LeftAfterDeleteMessage(outcome.left));
    return Answer::Refused;
  }
  return Answer::Deleted;
}

void SourcePage::btnStartClick() {
  // The unpacking needs the log's runner: while it is busy, its job keeps the window as it is.
  if (isoSource_->Checked() && !host_.RunnerFree()) return;
  // The typed folders, made full once: 7-Zip runs in the folder of the runner's last run.
  const std::wstring target = platform::UserPath(targetFolder_->Text());
  const std::wstring isoFile = platform::UserPath(isoFile_->Text());
  if (!TargetUsable(target, isoFile)) return;
  // The source first: a delete is asked for only when the job can run after it.
  if (!SourceReady(isoFile)) return;
  if (platform::FileExists(BootWimPath(target)) && AskAndDeleteTarget(target, isoFile) != Answer::Deleted) return;
  PrepareFiles(target, isoFile);
}

void SourcePage::PrepareFiles(const std::wstring& target, const std::wstring& isoFile) {
  if (dvdSource_->Checked()) CopyDvd(target);
  else if (isoSource_->Checked()) UnpackIso(target, isoFile);
  // A folder source is used where it is.
}

void SourcePage::CopyDvd(const std::wstring& target) {
  const wchar_t drive = dvdDrive_->Drive();
  // Without a drive the check must not fall back to the root of the current drive.
  const std::wstring root = drive ? std::wstring(1, drive) + L":" : std::wstring();
  if (!drive || !platform::FileExists(root + L"\\sources\\boot.wim")) {
    host_.ShowError(kDvdFilesMissing);
    return;
  }
  start_->SetEnabled(false);
  host_.SetStatus(kCopying);
  const platform::ScopeExit enableAgain([this] { start_->SetEnabled(true); });
  // A failed or cancelled copy keeps the shell copy's own report on the status line.
  if (host_.ShellCopy(root + L"\\*", target)) host_.SetStatus(kCopyDone);
}

void SourcePage::UnpackIso(const std::wstring& target, const std::wstring& isoFile) {
  if (!platform::FileExists(isoFile)) {
    host_.ShowError(kIsoFileMissing);
    return;
  }
  if (!platform::FileExists(SevenZipPath(host_.AppDir()))) {
    host_.ShowMessage(kSevenZipMissing, platform::MsgKind::Plain, platform::MsgButtons::Ok);
    return;
  }
  // Still there after the deletion (a locked file, say): No unpacks over the files.
  if (platform::FileExists(BootWimPath(target)) && AskAndDeleteTarget(target, isoFile) == Answer::Refused) return;
  if (!platform::DirectoryExists(target)) platform::CreateFolder(target);
  host_.SetStatus(kUnpacking);
  host_.ShowPage(host::MainPage::Log);
  host_.ProcessMessages();
  // Every path on the command line is absolute: the working folder stays as it is.
  // 7-Zip prints no percentages into a pipe: the bar follows what the target folder gains.
  const host::RunResult result = host_.RunWithOutput({.commandLine = SevenZipCommand(host_.AppDir(), isoFile, target),
                                                     .growthFolder = target,
                                                     .expectedBytes = platform::FileSize(isoFile)});
  // 7-Zip ends with 1 for warnings and 2 or more for errors that left the unpacking unfinished.
  if (result.cancelled) host_.SetStatus(kUnpackCancelled);
  else host_.SetStatus(result.exitCode >= 2 ? kUnpackFailed : kUnpackDone);
  host_.ShowPage(host::MainPage::Prepare);
}

}  // namespace media
