#pragma once
// Tools sub-page "Installations-Stick schreiben": writes the installation files onto a USB
// stick (or into an image file) with the program's own stick writer, started elevated and
// waited for, its output in the log.
#include <optional>
#include <string>
#include <vector>

#include "host/page_host.h"
#include "media/usb_disks.h"
#include "ui/builder.h"

namespace media {

class UsbStickPage {
 public:
  UsbStickPage(host::PageHost& host, ui::ControlRegistry& controls);

  void tabUsbStickShow();
  void btnRefreshDisksClick();
  void chkImageFileClick();
  void btnWriteStickClick();

 private:
  enum class Outcome { Done, Verified, Failed, Cancelled, Refused };
  // Fills the disk list from the writer's listing; quietly leaves it empty when the writer
  // is missing or cannot run, unless the user asked for it.
  void RefreshDisks(bool userAsked);
  // The disk list and the image file field: only the chosen way is enabled.
  void ShowTarget();
  void ShowFolder(const std::wstring& folder);
  ProtectedDrives Protected(const std::wstring& folder) const;
  // The disk chosen in the list, judged now; nothing after the error box.
  std::optional<OfferedDisk> ChosenDisk(const std::wstring& folder, unsigned long long filesBytes);
  // The image file to write, any older one removed after the overwrite question; nothing
  // when the user stopped or after the error box.
  std::optional<std::wstring> ImageTarget(const std::wstring& folder);
  Outcome Write(const std::wstring& parameters, const std::wstring& imageFile, bool verify);
  void ShowOutcome(Outcome outcome, bool image);

  host::PageHost& host_;
  ui::Edit* folder_ = nullptr;
  ui::ComboBox* disks_ = nullptr;
  ui::Button* refresh_ = nullptr;
  ui::CheckBox* imageBox_ = nullptr;
  ui::PickerEdit* imageFile_ = nullptr;
  ui::RadioButton* gpt_ = nullptr;
  ui::Edit* label_ = nullptr;
  ui::CheckBox* verify_ = nullptr;
  std::vector<DiskFacts> listed_;     // the writer's last listing
  std::vector<OfferedDisk> offered_;  // what the list shows, in its order
  bool listing_ = false;              // the listing runs (the window stays live meanwhile)
};

}  // namespace media
