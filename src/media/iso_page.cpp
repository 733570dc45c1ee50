#include "media/iso_page.h"

#include "app/main_form.h"

namespace media {
namespace {

using ui::Kind;
constexpr const wchar_t* kGroup = L"GroupBox2";

const ui::ControlRow<IsoPage> kRows[] = {
    {{.kind = Kind::GroupBox, .name = kGroup, .w = 606, .h = 326, .text = L"ISO erstellen"}},
    {{.kind = Kind::Label, .name = L"Label3", .parent = kGroup, .x = 24, .y = 33,
      .text = L"In welchem Verzeichnis soll die ISO-Datei erstellt werden?"}},
    {{.kind = Kind::FolderEdit, .name = L"edtTargetDirISO", .parent = kGroup, .x = 24, .y = 63, .w = 412, .h = 27,
      .tabOrder = 0}},
    {{.kind = Kind::RadioGroup, .name = L"RadioGroup1", .parent = kGroup, .x = 24, .y = 96, .w = 289, .h = 97,
      .text = L"Ei.cfg",
      .items = L"Ei.cfg kopieren (Windows 8)\nEi.cfg löschen (Windows 7)\nEi.cfg nicht ändern (Windows 10)",
      .tabOrder = 3}},
    {{.kind = Kind::Button, .name = L"btnISO", .parent = kGroup, .x = 24, .y = 212, .w = 209, .h = 41,
      .text = L"ISO erstellen", .tabOrder = 1}},
    {{.kind = Kind::Button, .name = L"btnOpenInExpl", .parent = kGroup, .x = 248, .y = 212, .w = 209, .h = 41,
      .text = L"Ordner im Explorer öffnen", .tabOrder = 2}},
};

}  // namespace

IsoPage::IsoPage(app::TForm1& form, ui::TabPage& page) : form_(form) {
  ui::BuildControls<IsoPage>(form.Controls(), page, *this, kRows);
  form.Get<ui::RadioGroup>(L"RadioGroup1").SetItemIndex(0);
}

}  // namespace media
