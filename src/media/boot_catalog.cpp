/*
 * Finds the boot catalog of an ISO image through its volume descriptors and judges whether BIOS
 * and UEFI can start from it. CheckBootCatalog locates and validates the catalog, then hands the
 * default entry and the section entries to Note, which sets the platform flags and has CheckPlace
 * test where the entry points. Flags and fault lines gather in one BootCheck, which
 * StartsWithBiosAndUefi and BootCheckLines turn into a verdict and log text. The byte helpers do
 * no bounds checks, so a sector's size is tested before it is parsed.
 */
#include "media/boot_catalog.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace media {
namespace {

constexpr std::uint64_t kSector = 2048;
constexpr std::uint64_t kVirtualSector = 512;  // the unit of an entry's load size
constexpr std::uint64_t kFirstDescriptor = 16;
constexpr int kMostDescriptors = 64;  // a real image has a handful before its terminator
constexpr std::size_t kEntry = 32;
constexpr unsigned char kBootable = 0x88;
constexpr unsigned char kMoreHeaders = 0x90, kFinalHeader = 0x91, kExtension = 0x44;
constexpr unsigned char kPlatformX86 = 0x00, kPlatformEfi = 0xEF;
// The boot system identifier an El Torito boot record carries from byte 7 on (23 letters).
constexpr char kBootSystemId[] = {'E', 'L', ' ', 'T', 'O', 'R', 'I', 'T', 'O', ' ', 'S', 'P',
                                  'E', 'C', 'I', 'F', 'I', 'C', 'A', 'T', 'I', 'O', 'N'};

// The cast keeps bytes from 0x80 up positive where char is signed; without it 0x88 would not
// compare equal to kBootable.
unsigned Byte(const std::string& bytes, std::size_t at) { return static_cast<unsigned char>(bytes[at]); }
unsigned Le16(const std::string& bytes, std::size_t at) { return Byte(bytes, at) | (Byte(bytes, at + 1) << 8); }
std::uint32_t Le32(const std::string& bytes, std::size_t at) {
  return static_cast<std::uint32_t>(Le16(bytes, at)) | (static_cast<std::uint32_t>(Le16(bytes, at + 2)) << 16);
}

// The sector of the boot catalog named by the El Torito boot record, or 0 when there is none.
std::uint32_t CatalogSector(const ImageReader& read) {
  std::string descriptor;
  for (int i = 0; i < kMostDescriptors; ++i) {
    // The read comes first because the size and signature tests look at what it filled in. A
    // failed or short read ends the search like a missing record does.
    if (!read((kFirstDescriptor + static_cast<std::uint64_t>(i)) * kSector, kSector, descriptor) ||
        descriptor.size() < kSector || descriptor.compare(1, 5, "CD001") != 0)
      return 0;
    const unsigned type = Byte(descriptor, 0);
    if (type == 255) return 0;  // the set ends without a boot record
    // A boot record of another boot system does not match and the search goes on with the next
    // descriptor.
    if (type == 0 && descriptor.compare(7, sizeof(kBootSystemId), kBootSystemId, sizeof(kBootSystemId)) == 0)
      return Le32(descriptor, 0x47);
  }
  return 0;
}

bool ValidationEntryOk(const std::string& catalog) {
  if (Byte(catalog, 0) != 1 || Byte(catalog, 30) != 0x55 || Byte(catalog, 31) != 0xAA) return false;
  // The 16 little-endian words of the entry, checksum word included, must add up to 0 modulo
  // 65536: if the others sum to 0x1234, the checksum word has to be 0xEDCC.
  unsigned sum = 0;
  for (std::size_t at = 0; at < kEntry; at += 2) sum += Le16(catalog, at);
  return (sum & 0xFFFF) == 0;
}

std::wstring PlatformName(unsigned platform) {
  if (platform == kPlatformX86) return L"BIOS";
  if (platform == kPlatformEfi) return L"UEFI";
  wchar_t text[8];
  std::swprintf(text, std::size(text), L"0x%02X", platform & 0xFF);
  return std::wstring(L"die Plattform ") + text;
}

// A bootable entry must point inside the image: its start sector plus what it loads, at
// least one sector. A UEFI entry's image must begin with a boot sector.
void CheckPlace(BootCheck& check, unsigned platform, const std::string& catalog, std::size_t entry,
                const ImageReader& read, std::uint64_t imageBytes) {
  const std::uint64_t sector = Le32(catalog, entry + 8);
  // A load size of 8 gives 4096 bytes; 0 or 1 is raised to one full sector of 2048.
  const std::uint64_t loadBytes = std::max<std::uint64_t>(Le16(catalog, entry + 6) * kVirtualSector, kSector);
  const std::uint64_t start = sector * kSector;
  const std::wstring where = L"Prüfung: Der Boot-Eintrag für " + PlatformName(platform) + L" zeigt auf Sektor " +
                             std::to_wstring(sector) + L" (" + std::to_wstring(loadBytes) + L" Byte)";
  // The first test keeps the subtraction from wrapping below zero. In an image of 20480 bytes an
  // entry at sector 9 starts at 18432 and may load 2048 bytes, but not 4096.
  if (start > imageBytes || imageBytes - start < loadBytes) {
    check.faults.push_back(where + L", hinter das Ende der Datei (" + std::to_wstring(imageBytes / kSector) +
                           L" Sektoren).");
    // Nothing can be read beyond the end, so the boot sector test is left out and the entry yields
    // just one fault.
    return;
  }
  std::string bootSector;
  if (platform == kPlatformEfi &&
      (!read(start, 512, bootSector) || bootSector.size() < 512 || Byte(bootSector, 510) != 0x55 ||
       Byte(bootSector, 511) != 0xAA))
    check.faults.push_back(where + L", doch dort beginnt kein Bootsektor (55 AA).");
}

void Note(BootCheck& check, unsigned platform, const std::string& catalog, std::size_t entry, const ImageReader& read,
          std::uint64_t imageBytes) {
  if (Byte(catalog, entry) != kBootable) return;
  // The low four bits hold the emulation type. A BIOS entry with emulation does not count as bios,
  // yet its place is still checked.
  const unsigned media = Byte(catalog, entry + 1) & 0x0F;
  if (platform == kPlatformX86 && media == 0) check.bios = true;
  // Set before the place is checked, so an entry with a bad target is reported as a fault and not
  // also as missing.
  if (platform == kPlatformEfi) check.uefi = true;
  CheckPlace(check, platform, catalog, entry, read, imageBytes);
}

}  // namespace

BootCheck CheckBootCatalog(const ImageReader& read, std::uint64_t imageBytes) {
  BootCheck check;
  const std::uint32_t sector = CatalogSector(read);
  std::string catalog;
  if (sector == 0 || !read(static_cast<std::uint64_t>(sector) * kSector, kSector, catalog) ||
      catalog.size() < kSector || !ValidationEntryOk(catalog))
    return check;
  check.catalog = true;
  Note(check, Byte(catalog, 1), catalog, kEntry, read, imageBytes);  // the default entry, for the validation entry's platform
  // Section headers start at byte 64, after the validation and default entries. The bound keeps a
  // whole 32-byte entry inside the sector read; the last one can start at 2016.
  for (std::size_t at = 2 * kEntry; at + kEntry <= kSector;) {
    const unsigned header = Byte(catalog, at);
    // Any other byte ends the scan, and what was noted so far stands.
    if (header != kMoreHeaders && header != kFinalHeader) break;
    const unsigned platform = Byte(catalog, at + 1);
    unsigned entries = Le16(catalog, at + 2);
    at += kEntry;
    // The count comes from the image and may exceed the sector, hence the second condition. With
    // two entries after a header at 64 and one extension behind the first, they are noted at 96
    // and 160.
    while (entries > 0 && at + kEntry <= kSector) {
      Note(check, platform, catalog, at, read, imageBytes);
      --entries;
      at += kEntry;
      while (at + kEntry <= kSector && Byte(catalog, at) == kExtension) at += kEntry;  // not counted
    }
    // Tested only now because the final header has entries of its own.
    if (header == kFinalHeader) break;
  }
  return check;
}

bool StartsWithBiosAndUefi(const BootCheck& check) {
  return check.catalog && check.bios && check.uefi && check.faults.empty();
}

std::vector<std::wstring> BootCheckLines(const BootCheck& check) {
  if (!check.catalog) return {L"Prüfung: Kein Boot-Katalog."};
  if (StartsWithBiosAndUefi(check)) return {L"Prüfung: Windows.iso startet mit BIOS und UEFI."};
  // Never empty here: with a catalog present, the verdict above fails only for a fault or a
  // missing platform.
  std::vector<std::wstring> lines = check.faults;
  if (!check.bios) lines.push_back(L"Prüfung: Kein Boot-Eintrag für BIOS.");
  if (!check.uefi) lines.push_back(L"Prüfung: Kein Boot-Eintrag für UEFI.");
  return lines;
}

}  // namespace media
