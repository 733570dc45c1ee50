#include "media/iso_page.h"

#include <utility>

#include "host/app_paths.h"
#include "media/boot_catalog.h"
#include "media/ei_cfg_pages.h"
#include "media/media_commands.h"
#include "platform/file_system.h"
#include "platform/scope_exit.h"
#include "platform/shell.h"

namespace media {
namespace {

using ui::Kind;
constexpr const wchar_t* kGroup = L"GroupBox2";

const ui::ControlRow<IsoPage> kRows[] = {
    {{.kind = Kind::GroupBox, .name = kGroup, .w = 606, .h = 326, .text = L"ISO erstellen"}},
    {{.kind = Kind::Label, .name = L"Label3", .parent = kGroup, .x = 24, .y = 33,
      .text = L"In welchem Verzeichnis soll die ISO-Datei erstellt werden?"}},
    {{.kind = Kind::FolderEdit, .name = L"edtTargetDirISO", .parent = kGroup, .x = 24, .y = 63, .w = 412, .h = 27}},
    {{.kind = Kind::RadioGroup, .name = L"RadioGroup1", .parent = kGroup, .x = 24, .y = 96, .w = 289, .h = 97,
      .text = L"Ei.cfg",
      .items = L"Ei.cfg kopieren (Windows 8)\nEi.cfg löschen (Windows 7)\nEi.cfg nicht ändern (Windows 10)"}},
    {{.kind = Kind::Button, .name = L"btnISO", .parent = kGroup, .x = 24, .y = 212, .w = 209, .h = 41,
      .text = L"ISO erstellen"},
     &IsoPage::btnISOClick},
    {{.kind = Kind::Button, .name = L"btnOpenInExpl", .parent = kGroup, .x = 248, .y = 212, .w = 209, .h = 41,
      .text = L"Ordner im Explorer öffnen"},
     &IsoPage::btnOpenInExplClick},
};

}  // namespace

IsoPage::IsoPage(host::PageHost& host, ui::ControlRegistry& controls, ui::TabPage& page) : host_(host) {
  ui::BuildControls<IsoPage>(controls, page, *this, kRows);
  isoFolder_ = &controls.Get<ui::PickerEdit>(L"edtTargetDirISO");
  eiCfgChoice_ = &controls.Get<ui::RadioGroup>(L"RadioGroup1");
  eiCfgChoice_->SetItemIndex(0);
}

bool IsoPage::CheckPreparedFiles(int choice) {
  const std::wstring folder = host_.InstallationFilesFolder();
  if (!platform::FileExists(BootWimPath(folder))) {
    host_.ShowError(FilesMissingMessage(folder));
    return false;
  }
  if (choice == 0 && !platform::FileExists(host_.AppDir() + host::kEiTemplateFile)) {
    host_.ShowError(kTemplateMissing);
    return false;
  }
  return true;
}

void IsoPage::btnISOClick() {
  // A job still running keeps its page, its status line and its files.
  if (!host_.RunnerFree()) return;
  // Both folders full, once: the tools run in the ISO folder.
  const std::wstring isoFolder = platform::UserPath(isoFolder_->Text());
  const std::wstring filesFolder = host_.InstallationFilesFolder();
  // A quotation mark would end a quoted path on the tools' command lines.
  if (ContainsQuote(filesFolder) || ContainsQuote(isoFolder)) {
    host_.ShowError(kBadTargetFolder);
    return;
  }
  const int choice = eiCfgChoice_->ItemIndex();
  if (!CheckPreparedFiles(choice)) return;
  ApplyEiCfgChoice(host_, choice, MediumEiCfgPath(filesFolder));
  if (!platform::FileExists(MkisofsPath(host_.AppDir()))) {
    host_.ShowError(MkisofsMissingMessage(host_.AppDir()));
    return;
  }
  if (!platform::DirectoryExists(filesFolder)) {
    host_.ShowError(kBadTargetFolder);
    return;
  }
  // The tools run in the ISO folder: a missing one is made first, with its parents.
  if (!platform::CreateFolders(isoFolder)) {
    host_.ShowError(kIsoFolderNotCreated);
    return;
  }
  host_.SetStatus(kBuildingIso);
  host_.ShowPage(host::MainPage::Log);
  host_.ProcessMessages();

  // The end step runs in any case, also when a tool cannot be started.
  Outcome outcome = Outcome::Failed;
  const platform::ScopeExit endStep([this, &outcome] {
    switch (outcome) {
      case Outcome::Built: host_.SetStatus(kIsoDone); break;
      case Outcome::Cancelled: host_.SetStatus(kIsoCancelled); break;
      case Outcome::NotBootable: host_.SetStatus(kIsoNotBootable); break;
      case Outcome::Failed: host_.SetStatus(kIsoFailed); break;
    }
    host_.ShowPage(host::MainPage::Iso);
  });
  outcome = BuildImage(filesFolder, isoFolder);
}

IsoPage::Outcome IsoPage::BuildImage(const std::wstring& filesFolder, const std::wstring& isoFolder) {
  const std::wstring image = IsoImagePath(isoFolder);
  const unsigned long long started = platform::Now();
  const unsigned long long before = platform::LastWriteTime(image);  // 0: there is none
  // The tools may be Cygwin programs; the entry stops their warning about Windows paths. The
  // runner keeps it from the first run of the build on.
  std::vector<std::wstring> cygwinEntry{L"CYGWIN=nodosfilewarning"};
  // toupper is optional: the ISO writer shipped in Tools records the names as they are.
  if (!platform::FileExists(ToupperPath(host_.AppDir()))) {
    host_.AppendToLog(kToupperMissing);
  } else if (host_.RunWithOutput({ToupperCommand(host_.AppDir(), filesFolder), isoFolder, std::exchange(cygwinEntry, {})})
                 .cancelled) {
    return Outcome::Cancelled;
  }
  const host::RunResult mkisofs =
      host_.RunWithOutput({MkisofsCommand(host_.AppDir(), host_.FolderSourceSelected(), isoFolder, filesFolder),
                           isoFolder, std::move(cygwinEntry)});
  const unsigned long long written = platform::LastWriteTime(image);
  if (mkisofs.cancelled) {
    // No half image stays behind; one this build did not touch stays as it was. The shipped
    // writer leaves the image alone and its temporary file behind when it is ended; a link
    // of that name is removed as a link or left, never what it points to.
    platform::RemoveFileEntry(IsoTemporaryImagePath(isoFolder));
    if (written != 0 && written != before) DeleteFileW(image.c_str());
    return Outcome::Cancelled;
  }
  // The image must be new: an older one from an earlier build does not count. Two seconds
  // of slack cover file systems that keep coarse times.
  constexpr unsigned long long kSlack = 2ull * 10'000'000;
  if (mkisofs.exitCode != 0 || written == 0 || written + kSlack < started) return Outcome::Failed;
  return CheckImage(image, filesFolder) ? Outcome::Built : Outcome::NotBootable;
}

bool IsoPage::CheckImage(const std::wstring& image, const std::wstring& filesFolder) {
  const BootCheck check = CheckBootCatalog(
      [&image](std::uint64_t offset, std::size_t size, std::string& out) {
        return platform::ReadBytesAt(image, offset, size, out);
      },
      platform::FileSize(image));
  for (const std::wstring& line : BootCheckLines(check)) host_.AppendToLog(line);
  if (platform::FileSize(SourcesFolderText(filesFolder) + L"install.wim") > kFat32LargestFile)
    host_.AppendToLog(kInstallWimTooLarge);
  return StartsWithBiosAndUefi(check);
}

void IsoPage::btnOpenInExplClick() {
  const std::wstring isoFolder = platform::UserPath(isoFolder_->Text());
  if (ContainsQuote(isoFolder)) {  // it goes between quotation marks on Explorer's command line
    host_.ShowError(kBadTargetFolder);
    return;
  }
  platform::ShellOpen(
      {host_.OwnerWindow(), L"open", L"explorer.exe", ExplorerParameters(isoFolder), L"", SW_SHOWNORMAL});
}

}  // namespace media
