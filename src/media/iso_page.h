#pragma once
// Page "2a. ISO-Datei": builds the bootable image from the installation files.
#include "host/page_host.h"
#include "ui/builder.h"

namespace media {

class IsoPage {
 public:
  IsoPage(host::PageHost& host, ui::ControlRegistry& controls, ui::TabPage& page);

  // The checks before a build; shows its own message and returns false on the first failure.
  bool CheckPreparedFiles(int choice);
  void btnISOClick();
  void btnOpenInExplClick();

 private:
  enum class Outcome { Failed, Built, Cancelled, NotBootable };
  // Runs the two tools; Built when mkisofs ended well and made a new image that starts with
  // BIOS and UEFI.
  Outcome BuildImage(const std::wstring& filesFolder, const std::wstring& isoFolder);
  // Reads the new image's boot catalog and logs what it found; true when it starts with both.
  bool CheckImage(const std::wstring& image, const std::wstring& filesFolder);
  host::PageHost& host_;
  ui::PickerEdit* isoFolder_ = nullptr;  // edtTargetDirISO
  ui::RadioGroup* eiCfgChoice_ = nullptr;  // RadioGroup1
};

}  // namespace media
