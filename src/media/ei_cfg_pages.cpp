/*
 * Runs two editors for ei.cfg, one for the program's template and one for the copy in the
 * installation files, and applies the ISO build's choice between them. The constructor builds the
 * controls and keeps pointers to the two memos, which the load and save methods share. The
 * medium's copy is read anew each time its page is shown, while the template is read through
 * LoadTemplate. ApplyEiCfgChoice works on the files alone, so text not yet saved in a memo plays
 * no part in it.
 */
#include "media/ei_cfg_pages.h"

#include "host/app_paths.h"
#include "media/media_commands.h"
#include "platform/file_system.h"
#include "platform/shell.h"

namespace media {
namespace {

using ui::Kind;

// The names are the keys by which the constructor fetches the controls again, so a renamed memo
// must be renamed there too.
const ui::ControlRow<EiCfgPages> kTemplateRows[] = {
    {{.kind = Kind::GroupBox, .name = L"GroupBox18", .x = 56, .y = 0, .w = 566, .h = 297,
      .text = L"Ei.cfg-Vorlage bearbeiten"}},
    {{.kind = Kind::Memo, .name = L"memEi", .parent = L"GroupBox18", .x = 11, .y = 27, .w = 433, .h = 249}},
    {{.kind = Kind::Button, .name = L"btnSaveEi", .parent = L"GroupBox18", .x = 450, .y = 30, .w = 113, .h = 32,
      .text = L"Speichern"},
     &EiCfgPages::btnSaveEiClick},
};

const ui::ControlRow<EiCfgPages> kSourcesRows[] = {
    {{.kind = Kind::GroupBox, .name = L"GroupBox19", .x = 56, .y = 0, .w = 568, .h = 289,
      .text = L"Ei.cfg aus \"Sources\""}},
    {{.kind = Kind::Memo, .name = L"memEiSources", .parent = L"GroupBox19", .x = 11, .y = 26, .w = 433, .h = 249}},
    {{.kind = Kind::Button, .name = L"btnEiDelete", .parent = L"GroupBox19", .x = 452, .y = 26, .w = 113, .h = 32,
      .text = L"Löschen"},
     &EiCfgPages::btnEiDeleteClick},
    {{.kind = Kind::Button, .name = L"btnEiSources", .parent = L"GroupBox19", .x = 452, .y = 64, .w = 113, .h = 32,
      .text = L"Speichern"},
     &EiCfgPages::btnEiSourcesClick},
};

}  // namespace

// The rows have to be built before the memos can be looked up. The handlers and onShow hold this
// object's address, so it must stay in place while the page can call them.
EiCfgPages::EiCfgPages(host::PageHost& host, ui::ControlRegistry& controls) : host_(host) {
  ui::BuildControls<EiCfgPages>(controls, controls.Get<ui::TabPage>(L"TabSheet5"), *this, kTemplateRows);
  ui::TabPage& sourcesPage = controls.Get<ui::TabPage>(L"TabSheet8");
  ui::BuildControls<EiCfgPages>(controls, sourcesPage, *this, kSourcesRows);
  sourcesPage.onShow = [this] { TabSheet8Show(); };
  templateLines_ = &controls.Get<ui::Memo>(L"memEi");
  sourcesLines_ = &controls.Get<ui::Memo>(L"memEiSources");
}

void ApplyEiCfgChoice(host::PageHost& host, int choice, const std::wstring& mediumEiCfg) {
  if (choice == 0) {
    host.ShellCopy(host.AppDir() + host::kEiTemplateFile, mediumEiCfg);
  } else if (choice == 1) {
    // Choice 1 is already met when the medium has no ei.cfg, so there is nothing to recycle.
    if (platform::FileExists(mediumEiCfg)) platform::RecycleFile(mediumEiCfg);
  }
}

std::wstring EiCfgPages::SourcesEiCfgPath() {
  const std::wstring path = SourcesEiCfgText(host_.InstallationFilesFolder());
  return platform::FileExists(path) ? path : std::wstring();
}

std::wstring EiCfgPages::SourcesFolderPath() {
  const std::wstring path = SourcesFolderText(host_.InstallationFilesFolder());
  return platform::DirectoryExists(path) ? path : std::wstring();
}

void EiCfgPages::LoadTemplate() {
  const std::wstring path = host_.AppDir() + host::kEiTemplateFile;
  // Without a template file the memo keeps its present text.
  if (platform::FileExists(path)) templateLines_->SetLines(platform::ReadTextLines(path));
}

void EiCfgPages::btnSaveEiClick() {
  platform::WriteTextLines(host_.AppDir() + host::kEiTemplateFile, templateLines_->Lines());
}

void EiCfgPages::TabSheet8Show() {
  // Cleared first, so the text of an earlier folder does not linger when the current one has no
  // ei.cfg.
  sourcesLines_->Clear();
  const std::wstring path = SourcesEiCfgPath();
  if (!path.empty()) sourcesLines_->SetLines(platform::ReadTextLines(path));
}

void EiCfgPages::btnEiDeleteClick() {
  const std::wstring path = SourcesEiCfgPath();
  platform::RecycleFile(path);
  host_.SetStatus(path + L" gelöscht");
  sourcesLines_->Clear();
}

void EiCfgPages::btnEiSourcesClick() {
  // Asks for the folder and not the file, because saving may create the medium's first ei.cfg.
  const std::wstring folder = SourcesFolderPath();
  if (folder.empty()) {
    host_.SetStatus(kSourcesFolderMissing);
    return;
  }
  platform::WriteTextLines(folder + L"ei.cfg", sourcesLines_->Lines());
  // The path is looked up after the write: for a new file it would have been empty before.
  host_.SetStatus(SourcesEiCfgPath() + L" gespeichert");
}

}  // namespace media
