#pragma once
// Whole disks on Windows: which are on the USB bus, which volumes lie on them, and the disk
// as the writer's target (volumes locked and dismounted, unbuffered sector-aligned writes,
// the new partition announced at the end).
#include <windows.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "usbwriter/run.h"

namespace usbwriter {

// N of "\\.\PhysicalDriveN" (without regard to case); nothing for any other text.
std::optional<unsigned> PhysicalDriveNumber(const std::wstring& target);

struct DiskFacts {
  unsigned number = 0;
  std::uint64_t bytes = 0;
  std::uint32_t sectorBytes = 0;
  bool usb = false;
  std::string vendorProduct;
  std::vector<std::wstring> volumes;  // "\\?\Volume{...}" without the trailing backslash
  std::string letters;                // "E: F:"
};
// What the disk says of itself; nothing (with the system's reason) when it cannot be opened.
std::optional<DiskFacts> QueryDisk(unsigned number, std::string& reason);

// The disk numbers a path's volume lies on (a volume may span disks).
std::vector<unsigned> DisksOfPath(const std::wstring& path);

// Opens the disk for writing after the refusals: not on the USB bus; holds the running
// Windows, this program or the source folder; a sector size other than 512 bytes.
std::unique_ptr<Target> OpenDiskTarget(unsigned number, const std::wstring& sourceFolder);

// --list: one line a USB disk: "<number>\t<bytes>\t<vendor and product>\t<letters>".
std::vector<std::string> UsbDiskLines();

}  // namespace usbwriter
