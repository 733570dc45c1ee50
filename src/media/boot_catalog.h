#pragma once
// Reads the El Torito boot record and boot catalog of an ISO image: which firmware the
// image starts with. Reads only the few sectors it needs, through a reader the caller gives.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace media {

struct BootCheck {
  bool catalog = false;  // a boot record points at a valid boot catalog
  bool bios = false;     // a bootable entry for platform 0 (x86) without emulation
  bool uefi = false;     // a bootable entry for platform 0xEF (EFI)
  // Bootable entries that point where they must not: beyond the end of the image, or (for
  // UEFI) at an image without a boot sector. One log line each.
  std::vector<std::wstring> faults;
};

// Fills out with size bytes from offset; false when the image ends before that.
using ImageReader = std::function<bool(std::uint64_t offset, std::size_t size, std::string& out)>;

// imageBytes: the size of the image file; every boot entry must lie inside it.
BootCheck CheckBootCatalog(const ImageReader& read, std::uint64_t imageBytes);
// A catalog with entries for BIOS and UEFI, and no entry that points where it must not.
bool StartsWithBiosAndUefi(const BootCheck& check);
// The log lines that report the check.
std::vector<std::wstring> BootCheckLines(const BootCheck& check);

inline constexpr const wchar_t* kIsoNotBootable = L"Fehler: Windows.iso ist nicht startfähig. Details im Log.";
inline constexpr const wchar_t* kInstallWimTooLarge =
    L"Hinweis: sources\\install.wim ist größer als 4 GB. Für einen FAT32-USB-Stick muss sie geteilt werden.";
// FAT32 takes files up to 4 GiB less one byte.
inline constexpr std::uint64_t kFat32LargestFile = 4ull * 1024 * 1024 * 1024 - 1;

}  // namespace media
