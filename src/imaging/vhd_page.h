#pragma once
// Tools sub-page "VHD erstellen": writes VHD.bat, which makes a virtual disk with diskpart.
#include "host/page_host.h"
#include "ui/builder.h"

namespace imaging {

class VhdPage {
 public:
  VhdPage(host::PageHost& host, ui::ControlRegistry& controls);
  void btnSaveVHDClick();
  void btnCreateVHDClick();

 private:
  host::PageHost& host_;
  ui::Edit* size_ = nullptr;        // edtVHDSize
  ui::Edit* target_ = nullptr;      // edtVHDTarget
  ui::RadioButton* fixed_ = nullptr;  // rdFixed
  ui::Button* create_ = nullptr;    // btnCreateVHD
};

}  // namespace imaging
