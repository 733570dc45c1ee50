#pragma once
// Tools sub-page "Installations-Stick schreiben": writes the installation files onto a USB
// stick (or into an image file) with the program's own stick writer, started elevated and
// waited for, its output in the log.
#include <optional>
#include <string>
#include <vector>

#include "host/page_host.h"
#include "media/usb_disks.h"
#include "platform/console_process.h"
#include "ui/builder.h"

namespace media {

class UsbStickPage {
 public:
  UsbStickPage(host::PageHost& host, ui::ControlRegistry& controls);

  void tabUsbStickShow();
  void btnRefreshDisksClick();
  void chkImageFileClick();
  void btnStickFolderClick();
  void btnWriteStickClick();

 private:
  enum class Outcome { Done, Verified, Failed, Cancelled, Refused };
  // Starts the writer's listing, which fills the disk list when it ends; the window does
  // not wait for it. A missing writer, or one that cannot run, leaves the list as it is,
  // with an error box only when the user asked for the listing.
  void RefreshDisks(bool userAsked);
  void FillDisks(const std::vector<std::wstring>& lines);
  // The disk list and the image file field: only the chosen way is enabled.
  void ShowTarget();
  void ShowFolder(const std::wstring& folder);
  ProtectedDrives Protected(const std::wstring& folder) const;
  // The disk chosen in the list, judged now; nothing after the error box.
  std::optional<OfferedDisk> ChosenDisk(const std::wstring& folder, unsigned long long filesBytes);
  // The image file to write, any older one removed after the overwrite question; nothing
  // when the user stopped or after the error box.
  std::optional<std::wstring> ImageTarget(const std::wstring& folder);
  // True when the folder holds an image Setup installs from, or the user wants the stick
  // without one after the warning.
  bool InstallImageThereOrAccepted(const std::wstring& folder);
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
  platform::ConsoleProcess lister_;     // the writer's listing, hidden
  bool listingAsked_ = false;           // the running listing is the user's "Aktualisieren"
  std::vector<std::wstring> listing_;  // its output lines so far
};

}  // namespace media
