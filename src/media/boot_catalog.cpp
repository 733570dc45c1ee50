#include "media/boot_catalog.h"

#include <cstring>

namespace media {
namespace {

constexpr std::uint64_t kSector = 2048;
constexpr std::uint64_t kFirstDescriptor = 16;
constexpr int kMostDescriptors = 64;  // a real image has a handful before its terminator
constexpr std::size_t kEntry = 32;
constexpr unsigned char kBootable = 0x88;
constexpr unsigned char kMoreHeaders = 0x90, kFinalHeader = 0x91, kExtension = 0x44;
constexpr unsigned char kPlatformX86 = 0x00, kPlatformEfi = 0xEF;
// The boot system identifier an El Torito boot record carries from byte 7 on (23 letters).
constexpr char kBootSystemId[] = {'E', 'L', ' ', 'T', 'O', 'R', 'I', 'T', 'O', ' ', 'S', 'P',
                                  'E', 'C', 'I', 'F', 'I', 'C', 'A', 'T', 'I', 'O', 'N'};

unsigned Byte(const std::string& bytes, std::size_t at) { return static_cast<unsigned char>(bytes[at]); }
unsigned Le16(const std::string& bytes, std::size_t at) { return Byte(bytes, at) | (Byte(bytes, at + 1) << 8); }
std::uint32_t Le32(const std::string& bytes, std::size_t at) {
  return static_cast<std::uint32_t>(Le16(bytes, at)) | (static_cast<std::uint32_t>(Le16(bytes, at + 2)) << 16);
}

// The sector of the boot catalog named by the El Torito boot record, or 0 when there is none.
std::uint32_t CatalogSector(const ImageReader& read) {
  std::string descriptor;
  for (int i = 0; i < kMostDescriptors; ++i) {
    if (!read((kFirstDescriptor + static_cast<std::uint64_t>(i)) * kSector, kSector, descriptor) ||
        descriptor.size() < kSector || descriptor.compare(1, 5, "CD001") != 0)
      return 0;
    const unsigned type = Byte(descriptor, 0);
    if (type == 255) return 0;  // the set ends without a boot record
    if (type == 0 && descriptor.compare(7, sizeof(kBootSystemId), kBootSystemId, sizeof(kBootSystemId)) == 0)
      return Le32(descriptor, 0x47);
  }
  return 0;
}

bool ValidationEntryOk(const std::string& catalog) {
  if (Byte(catalog, 0) != 1 || Byte(catalog, 30) != 0x55 || Byte(catalog, 31) != 0xAA) return false;
  unsigned sum = 0;
  for (std::size_t at = 0; at < kEntry; at += 2) sum += Le16(catalog, at);
  return (sum & 0xFFFF) == 0;
}

void Note(BootCheck& check, unsigned platform, const std::string& catalog, std::size_t entry) {
  if (Byte(catalog, entry) != kBootable) return;
  const unsigned media = Byte(catalog, entry + 1) & 0x0F;
  if (platform == kPlatformX86 && media == 0) check.bios = true;
  if (platform == kPlatformEfi) check.uefi = true;
}

}  // namespace

BootCheck CheckBootCatalog(const ImageReader& read) {
  BootCheck check;
  const std::uint32_t sector = CatalogSector(read);
  std::string catalog;
  if (sector == 0 || !read(static_cast<std::uint64_t>(sector) * kSector, kSector, catalog) ||
      catalog.size() < kSector || !ValidationEntryOk(catalog))
    return check;
  check.catalog = true;
  Note(check, Byte(catalog, 1), catalog, kEntry);  // the default entry, for the validation entry's platform
  for (std::size_t at = 2 * kEntry; at + kEntry <= kSector;) {
    const unsigned header = Byte(catalog, at);
    if (header != kMoreHeaders && header != kFinalHeader) break;
    const unsigned platform = Byte(catalog, at + 1);
    unsigned entries = Le16(catalog, at + 2);
    at += kEntry;
    while (entries > 0 && at + kEntry <= kSector) {
      Note(check, platform, catalog, at);
      --entries;
      at += kEntry;
      while (at + kEntry <= kSector && Byte(catalog, at) == kExtension) at += kEntry;  // not counted
    }
    if (header == kFinalHeader) break;
  }
  return check;
}

bool StartsWithBiosAndUefi(const BootCheck& check) { return check.catalog && check.bios && check.uefi; }

std::vector<std::wstring> BootCheckLines(const BootCheck& check) {
  if (!check.catalog) return {L"Prüfung: Kein Boot-Katalog."};
  if (check.bios && check.uefi) return {L"Prüfung: Windows.iso startet mit BIOS und UEFI."};
  std::vector<std::wstring> lines;
  if (!check.bios) lines.push_back(L"Prüfung: Kein Boot-Eintrag für BIOS.");
  if (!check.uefi) lines.push_back(L"Prüfung: Kein Boot-Eintrag für UEFI.");
  return lines;
}

}  // namespace media
