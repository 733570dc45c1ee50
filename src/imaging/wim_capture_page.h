#pragma once
// Tools sub-page "WIM erfassen": captures a drive into a WIM file with DISM.
#include "host/page_host.h"
#include "ui/builder.h"

namespace imaging {

class WimCapturePage {
 public:
  WimCapturePage(host::PageHost& host, ui::ControlRegistry& controls);
  void btnWimCaptureClick();

 private:
  void Fail(const std::wstring& text);
  host::PageHost& host_;
  ui::DriveList* sourceDrive_ = nullptr;  // drvSource
  ui::PickerEdit* wimFile_ = nullptr;     // edtWIMFile
  ui::ComboBox* compression_ = nullptr;   // ComboBox1
  ui::Edit* imageName_ = nullptr;         // edtName
  ui::Button* capture_ = nullptr;         // btnWimCapture
};

}  // namespace imaging
