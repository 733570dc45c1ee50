#pragma once
// Tools sub-page "WIM erfassen": captures a drive into a WIM file with DISM.
#include "ui/builder.h"

namespace app {
class TForm1;
}

namespace imaging {

class WimCapturePage {
 public:
  explicit WimCapturePage(app::TForm1& form);
  void btnWimCaptureClick();

 private:
  void Fail(const std::wstring& text);
  app::TForm1& form_;
};

}  // namespace imaging
