#pragma once
// Page "2a. ISO-Datei": builds the bootable image from the installation files.
#include "ui/builder.h"

namespace app {
class TForm1;
}

namespace media {

class IsoPage {
 public:
  IsoPage(app::TForm1& form, ui::TabPage& page);

  // The checks before a build; shows its own message and returns false on the first failure.
  bool CheckPreparedFiles(int choice);
  void btnISOClick();
  void btnOpenInExplClick();

 private:
  // Runs the two tools; true when mkisofs ended well and made a new image.
  bool BuildImage(const std::wstring& filesFolder, const std::wstring& isoFolder);
  app::TForm1& form_;
};

}  // namespace media
