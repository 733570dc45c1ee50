#include "media/source_page.h"

#include "app/main_form.h"
#include "media/delete_guard.h"
#include "media/media_commands.h"
#include "platform/dialogs.h"
#include "platform/file_system.h"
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
      .text = L"DVD-Laufwerk:", .tabOrder = 0},
     &SourcePage::RadioButton1Click},
    {{.kind = Kind::DriveList, .name = L"JvDriveCombo1", .parent = kGroup, .x = 183, .y = 65, .w = 386, .h = 25,
      .drives = ui::DriveList::kCdRom, .tabOrder = 3}},
    {{.kind = Kind::RadioButton, .name = L"RadioButton2", .parent = kGroup, .x = 24, .y = 101, .w = 145, .h = 17,
      .text = L"ISO-Datei:", .tabOrder = 1},
     &SourcePage::RadioButton2Click},
    {{.kind = Kind::FileEdit, .name = L"edtISOFolder", .parent = kGroup, .x = 183, .y = 96, .w = 386, .h = 27,
      .dialogTitle = L"Datei öffnen", .filter = L"ISO-Dateien (*.iso)|*.iso|Alle Dateien (*.*)|*.*", .tabOrder = 4}},
    {{.kind = Kind::RadioButton, .name = L"RadioButton3", .parent = kGroup, .x = 24, .y = 134, .w = 145, .h = 17,
      .text = L"Verzeichnis:", .tabOrder = 2},
     &SourcePage::RadioButton3Click},
    {{.kind = Kind::FolderEdit, .name = L"edtFileFolder", .parent = kGroup, .x = 183, .y = 129, .w = 386, .h = 27,
      .tabOrder = 5}},
    {{.kind = Kind::Label, .name = L"Label2", .parent = kGroup, .x = 24, .y = 165,
      .text = L"In welches Verzeichnis wollen Sie die Installationsdateien kopieren?"}},
    {{.kind = Kind::FolderEdit, .name = L"edtTargetDirFiles", .parent = kGroup, .x = 24, .y = 193, .w = 545, .h = 27,
      .tabOrder = 6}},
    {{.kind = Kind::Button, .name = L"btnStart", .parent = kGroup, .x = 24, .y = 231, .w = 175, .h = 41,
      .text = L"Dateien kopieren", .tabOrder = 7},
     &SourcePage::btnStartClick},
};

bool TrimmedEmpty(const std::wstring& text) { return text.find_first_not_of(L" \t") == std::wstring::npos; }

}  // namespace

SourcePage::SourcePage(app::TForm1& form, ui::TabPage& page) : form_(form) {
  ui::BuildControls<SourcePage>(form.Controls(), page, *this, kRows);
}

void SourcePage::EnableCopy(bool enabled) {
  form_.Get<ui::Control>(L"edtTargetDirFiles").SetEnabled(enabled);
  form_.Get<ui::Button>(L"btnStart").SetEnabled(enabled);
}

void SourcePage::RadioButton1Click() { EnableCopy(true); }
void SourcePage::RadioButton2Click() { EnableCopy(true); }
void SourcePage::RadioButton3Click() { EnableCopy(false); }

std::wstring SourcePage::Text(const wchar_t* control) { return form_.Get<ui::Control>(control).Text(); }

std::wstring SourcePage::InstallationFilesFolder() {
  return form_.Get<ui::RadioButton>(L"RadioButton3").Checked() ? Text(L"edtFileFolder") : Text(L"edtTargetDirFiles");
}

bool SourcePage::TargetUsable(const std::wstring& target) {
  // An empty field would make every path relative to the current drive, and a quotation
  // mark would end a quoted path on 7-Zip's command line.
  const bool isoSource = form_.Get<ui::RadioButton>(L"RadioButton2").Checked();
  if (TrimmedEmpty(target) || ContainsQuote(target) || (isoSource && ContainsQuote(Text(L"edtISOFolder")))) {
    form_.ShowError(kBadTargetFolder);
    return false;
  }
  return true;
}

SourcePage::Answer SourcePage::AskAndDeleteTarget(const std::wstring& target) {
  const platform::MsgResult answer = platform::Dialogs().Message(form_.Handle(), kAskDeleteTarget,
                                                                 platform::MsgKind::Confirmation,
                                                                 platform::MsgButtons::YesNo);
  if (answer != platform::MsgResult::Yes) return Answer::Declined;
  // Never empty a drive, the program folder or a folder above it, under whatever name.
  const auto folder = FolderSafeToDelete(target, form_.AppDir());
  if (!folder) {
    form_.ShowError(kBadTargetFolder);
    return Answer::Refused;
  }
  platform::DeleteFolderTree(*folder);
  return Answer::Deleted;
}

void SourcePage::btnStartClick() {
  const std::wstring target = Text(L"edtTargetDirFiles");
  if (!TargetUsable(target)) return;
  if (platform::FileExists(BootWimPath(target)) && AskAndDeleteTarget(target) != Answer::Deleted) return;
  PrepareFiles();
}

void SourcePage::PrepareFiles() {
  const std::wstring target = Text(L"edtTargetDirFiles");
  if (form_.Get<ui::RadioButton>(L"RadioButton1").Checked()) CopyDvd(target);
  else if (form_.Get<ui::RadioButton>(L"RadioButton2").Checked()) UnpackIso(target);
  // A folder source is used where it is.
}

void SourcePage::CopyDvd(const std::wstring& target) {
  const wchar_t drive = form_.Get<ui::DriveList>(L"JvDriveCombo1").Drive();
  // Without a drive the check must not fall back to the root of the current drive.
  const std::wstring root = drive ? std::wstring(1, drive) + L":" : std::wstring();
  if (!drive || !platform::FileExists(root + L"\\sources\\boot.wim")) {
    form_.ShowError(kDvdFilesMissing);
    return;
  }
  ui::Button& start = form_.Get<ui::Button>(L"btnStart");
  start.SetEnabled(false);
  form_.StatusBar().SetText(kCopying);
  const platform::ScopeExit enableAgain([&start] { start.SetEnabled(true); });
  // A failed or cancelled copy keeps the shell copy's own report on the status line.
  if (form_.ShellCopy(root + L"\\*", target)) form_.StatusBar().SetText(kCopyDone);
}

void SourcePage::UnpackIso(const std::wstring& target) {
  const std::wstring isoFile = Text(L"edtISOFolder");
  if (!platform::FileExists(isoFile)) {
    form_.ShowError(kIsoFileMissing);
    return;
  }
  if (!platform::FileExists(SevenZipPath(form_.AppDir()))) {
    platform::Dialogs().Message(form_.Handle(), kSevenZipMissing, platform::MsgKind::Plain, platform::MsgButtons::Ok);
    return;
  }
  // Still there after the deletion (a locked file, say): No unpacks over the files.
  if (platform::FileExists(BootWimPath(target)) && AskAndDeleteTarget(target) == Answer::Refused) return;
  if (!platform::DirectoryExists(target)) platform::CreateFolder(target);
  form_.StatusBar().SetText(kUnpacking);
  form_.PageControl1().SetActivePageIndex(6);
  form_.ProcessMessages();
  // Every path on the command line is absolute: the working folder stays as it is.
  const DWORD exitCode =
      form_.RunWithOutput(SevenZipCommand(form_.AppDir(), isoFile, target), form_.Jobs().JvCreateProcess1().currentDirectory);
  // 7-Zip ends with 1 for warnings and 2 or more for errors that left the unpacking unfinished.
  form_.StatusBar().SetText(exitCode >= 2 ? kUnpackFailed : kUnpackDone);
  form_.PageControl1().SetActivePageIndex(0);
}

}  // namespace media
