#include "media/ei_cfg_pages.h"

#include "app/main_form.h"

namespace media {
namespace {

using ui::Kind;

const ui::ControlRow<EiCfgPages> kTemplateRows[] = {
    {{.kind = Kind::GroupBox, .name = L"GroupBox18", .x = 56, .y = 0, .w = 566, .h = 297,
      .text = L"Ei.cfg-Vorlage bearbeiten"}},
    {{.kind = Kind::Memo, .name = L"memEi", .parent = L"GroupBox18", .x = 11, .y = 27, .w = 433, .h = 249}},
    {{.kind = Kind::Button, .name = L"btnSaveEi", .parent = L"GroupBox18", .x = 450, .y = 30, .w = 113, .h = 32,
      .text = L"Speichern"}},
};

const ui::ControlRow<EiCfgPages> kSourcesRows[] = {
    {{.kind = Kind::GroupBox, .name = L"GroupBox19", .x = 56, .y = 0, .w = 568, .h = 289,
      .text = L"Ei.cfg aus \"Sources\""}},
    {{.kind = Kind::Memo, .name = L"memEiSources", .parent = L"GroupBox19", .x = 11, .y = 26, .w = 433, .h = 249}},
    {{.kind = Kind::Button, .name = L"btnEiDelete", .parent = L"GroupBox19", .x = 452, .y = 26, .w = 113, .h = 32,
      .text = L"Löschen"}},
    {{.kind = Kind::Button, .name = L"btnEiSources", .parent = L"GroupBox19", .x = 452, .y = 64, .w = 113, .h = 32,
      .text = L"Speichern"}},
};

}  // namespace

EiCfgPages::EiCfgPages(app::TForm1& form) : form_(form) {
  ui::BuildControls<EiCfgPages>(form.Controls(), form.Get<ui::TabPage>(L"TabSheet5"), *this, kTemplateRows);
  ui::BuildControls<EiCfgPages>(form.Controls(), form.Get<ui::TabPage>(L"TabSheet8"), *this, kSourcesRows);
}

}  // namespace media
