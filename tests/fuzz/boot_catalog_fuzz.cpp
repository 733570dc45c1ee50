// Any bytes in the boot record and the sectors after it are read without a fault: the check
// stays inside the image, every boot entry is held to the image's end, and what it reports
// hangs together.
#include <algorithm>
#include <string>

#include "fuzz_input.h"
#include "media/boot_catalog.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An image of 40 sectors: sector 16 a primary volume descriptor, from sector 17 on the input.
  constexpr std::uint64_t kSector = 2048, kSectors = 40;
  std::string image(kSectors * kSector, '\0');
  image.replace(16 * kSector, 6, std::string("\x01" "CD001", 6));
  image.replace(17 * kSector, std::min<size_t>(size, image.size() - 17 * kSector), reinterpret_cast<const char*>(data),
                std::min<size_t>(size, image.size() - 17 * kSector));
  const media::ImageReader read = [&image](std::uint64_t offset, std::size_t length, std::string& out) {
    fuzz::Check(length <= kSector, "a read larger than a sector");
    if (offset > image.size() || image.size() - offset < length) return false;
    out = image.substr(static_cast<size_t>(offset), length);
    return true;
  };
  const media::BootCheck check = media::CheckBootCatalog(read, image.size());
  fuzz::Check(check.catalog || (!check.bios && !check.uefi && check.faults.empty()), "a boot entry without a catalog");
  fuzz::Check(check.faults.size() <= kSector / 32, "more faults than the catalog has entries");
  const auto lines = media::BootCheckLines(check);
  fuzz::Check(!lines.empty() && lines.size() <= check.faults.size() + 2, "each finding is reported in one line");
  fuzz::Check(!media::StartsWithBiosAndUefi(check) || (lines.size() == 1 && check.faults.empty()),
              "a bootable image is reported in one line");
  return 0;
}
