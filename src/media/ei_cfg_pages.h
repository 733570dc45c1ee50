#pragma once
// The Tools sub-pages for the edition file ei.cfg: the template and the medium's copy, and
// the ei.cfg choice the ISO build applies.
#include <string>

#include "ui/builder.h"

namespace app {
class TForm1;
}

namespace media {

// The ISO page's choice: 0 copies the template to the medium, 1 moves the medium's file to
// the recycle bin, 2 (and no choice) leaves it.
void ApplyEiCfgChoice(app::TForm1& form, int choice, const std::wstring& mediumEiCfg);

class EiCfgPages {
 public:
  explicit EiCfgPages(app::TForm1& form);

  void btnSaveEiClick();
  void TabSheet8Show();
  void btnEiDeleteClick();
  void btnEiSourcesClick();

  // The medium's ei.cfg when it exists, else empty.
  std::wstring SourcesEiCfgPath();
  // The medium's "sources\" folder when it exists, else empty.
  std::wstring SourcesFolderPath();

 private:
  app::TForm1& form_;
};

}  // namespace media
