#pragma once
// The Tools sub-pages for the edition file ei.cfg: the template and the medium's copy, and
// the ei.cfg choice the ISO build applies.
#include <string>

#include "host/page_host.h"
#include "ui/builder.h"

namespace media {

// The ISO page's choice: 0 copies the template to the medium, 1 moves the medium's file to
// the recycle bin, 2 (and no choice) leaves it.
void ApplyEiCfgChoice(host::PageHost& host, int choice, const std::wstring& mediumEiCfg);

class EiCfgPages {
 public:
  EiCfgPages(host::PageHost& host, ui::ControlRegistry& controls);

  // The template editor: filled from "Tools\ei.cfg" when that file exists, saved back to it.
  void LoadTemplate();
  void btnSaveEiClick();
  void TabSheet8Show();
  void btnEiDeleteClick();
  void btnEiSourcesClick();

  // The medium's ei.cfg when it exists, else empty.
  std::wstring SourcesEiCfgPath();
  // The medium's "sources\" folder when it exists, else empty.
  std::wstring SourcesFolderPath();

 private:
  host::PageHost& host_;
  ui::Memo* templateLines_ = nullptr;  // memEi
  ui::Memo* sourcesLines_ = nullptr;   // memEiSources
};

}  // namespace media
