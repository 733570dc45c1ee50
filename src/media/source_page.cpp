#include "media/source_page.h"

#include "app/main_form.h"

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
      .text = L"Dateien kopieren", .tabOrder = 7}},
};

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

}  // namespace media
