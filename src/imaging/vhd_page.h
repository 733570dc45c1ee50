#pragma once
// Tools sub-page "VHD erstellen": writes VHD.bat, which makes a virtual disk with diskpart.
#include "ui/builder.h"

namespace app {
class TForm1;
}

namespace imaging {

class VhdPage {
 public:
  explicit VhdPage(app::TForm1& form);
  void btnSaveVHDClick();
  void btnCreateVHDClick();

 private:
  app::TForm1& form_;
};

}  // namespace imaging
