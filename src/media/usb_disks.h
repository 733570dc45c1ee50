#pragma once
// The disks the page "Installations-Stick schreiben" offers: read from the stick writer's
// listing, named for the drop-down list, and judged whether they may be written.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace media {

enum class BusType { Usb, Other };

// What is known of one disk.
struct DiskFacts {
  int number = 0;  // the N of \\.\PhysicalDriveN
  BusType bus = BusType::Usb;
  unsigned long long sizeBytes = 0;  // 0: no medium (an empty card reader)
  std::wstring vendorProduct;
  std::vector<wchar_t> letters;  // upper case, of the disk's volumes
};

// The lines of "usbwriter --list": N <tab> size in bytes <tab> vendor and product <tab>
// drive letters ("E: F:", or nothing). The writer lists only disks on the USB bus. Lines
// that do not read that way, and a disk number listed a second time, are left out.
std::vector<DiskFacts> ParseDiskList(const std::vector<std::wstring>& lines);

// The drive letters (upper case; 0: none) of the running Windows, of the program and of
// the installation files: a disk that holds one of them is never written.
struct ProtectedDrives {
  wchar_t windows = 0;
  wchar_t program = 0;
  wchar_t installation = 0;
};

enum class DiskRefusal { None, HoldsWindows, HoldsProgram, HoldsInstallationFiles };

struct OfferedDisk {
  int number = 0;
  unsigned long long sizeBytes = 0;
  std::wstring name;  // as the list shows it and the question names it
  DiskRefusal refusal = DiskRefusal::None;
};

// The disks of the drop-down list, in the listing's order: those on the USB bus that hold
// a medium. A disk that holds a protected drive is offered, so the user sees why it is
// refused when it is chosen.
std::vector<OfferedDisk> OfferDisks(const std::vector<DiskFacts>& disks, const ProtectedDrives& drives);

// "vendor product, 32,0 GB, E: F:"; without letters the last part is left out, without a
// vendor and product the disk is named "USB-Datenträger N".
std::wstring DiskName(const DiskFacts& disk);
// Decimal gigabytes (10^9 bytes) with one decimal place, German style: "15,9 GB".
std::wstring Gigabytes(unsigned long long bytes);
// "\\.\PhysicalDriveN", the writer's target for a disk.
std::wstring PhysicalDrivePath(int number);
// The drive letter of a full path ("E:\..." or "\\?\E:\..."), upper case; 0 for a share.
wchar_t DriveLetterOf(std::wstring_view path);

// The error box for a refused disk.
std::wstring DiskRefusalMessage(DiskRefusal refusal);

// The least a stick must hold for files of that size: the files and the first MiB before
// the partition. The writer checks the exact room the file system needs before it writes.
unsigned long long StickBytesNeeded(unsigned long long filesBytes);
std::wstring StickTooSmallMessage(unsigned long long stickBytes, unsigned long long neededBytes);

}  // namespace media
