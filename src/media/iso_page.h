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

 private:
  app::TForm1& form_;
};

}  // namespace media
