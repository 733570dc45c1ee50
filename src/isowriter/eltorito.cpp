/*
 * Fills two sectors a machine needs to start from the image: a volume descriptor that holds the
 * catalog's sector number, and the catalog, which holds the sector of each boot image. Both take
 * places from Image, so the layout must be complete before either is called, and bootImages must
 * run parallel to options.boot.
 */
#include "isowriter/eltorito.h"

#include <algorithm>

namespace isowriter {
namespace {

constexpr std::size_t kEntry = 32;
// The boot system identifier of an El Torito boot record (23 letters, then zeros).
constexpr char kBootSystemId[] = {'E', 'L', ' ', 'T', 'O', 'R', 'I', 'T', 'O', ' ', 'S', 'P',
                                  'E', 'C', 'I', 'F', 'I', 'C', 'A', 'T', 'I', 'O', 'N'};

void WriteBootEntry(Record r, std::size_t at, const BootEntry& entry, const Node& image) {
  const std::uint64_t virtualSectors = (image.size + 511) / 512;
  // Without an explicit count the whole image is loaded, in 512-byte units rounded up and capped
  // to the 16-bit field: 2,049 bytes give 5.
  const unsigned count = entry.loadSectors ? *entry.loadSectors
                                           : static_cast<unsigned>(std::min<std::uint64_t>(virtualSectors, 0xFFFF));
  r.U8(at, 0x88);     // bootable
  r.U8(at + 1, 0);    // no emulation
  r.Le16(at + 2, 0);  // the platform's usual load segment
  r.U8(at + 4, 0);
  r.Le16(at + 6, count);
  r.Le32(at + 8, image.DataSector());
}

}  // namespace

Bytes BootRecordDescriptor(const Image& image) {
  Bytes sector(kSector, 0);
  Record r(sector);
  r.U8(0, 0);
  r.Text(1, "CD001");
  r.U8(6, 1);
  r.Padded(7, 32, std::string_view(kBootSystemId, sizeof kBootSystemId), '\0');
  r.Le32(0x47, image.layout.catalogSector);
  return sector;
}

Bytes BootCatalog(const Image& image) {
  Bytes sector(kSector, 0);
  Record r(sector);
  const std::vector<BootEntry>& entries = image.options.boot;
  // A run of one entry takes two slots, header and entry, so at most 31 boot entries pass: 1 + 31
  // * 2 = 63 of 64.
  if (1 + entries.size() * 2 > kSector / kEntry) throw WriterError("", "Zu viele Starteinträge.");

  r.U8(0, 1);
  r.U8(1, entries.front().platform);
  unsigned sum = 0;
  r.U8(30, 0x55);
  r.U8(31, 0xAA);
  for (std::size_t i = 0; i < kEntry; i += 2) sum += ReadLe16(sector.data() + i);
  // Makes the sixteen words add up to zero modulo 65,536; this field is still zero while they are
  // summed. Platform 0 gives 0x0001 + 0xAA55 = 0xAA56, so 0x55AA is stored.
  r.Le16(28, (0x10000 - (sum & 0xFFFF)) & 0xFFFF);
  WriteBootEntry(r, kEntry, entries.front(), *image.bootImages.front());

  std::size_t at = 2 * kEntry;
  for (std::size_t i = 1; i < entries.size();) {
    std::size_t end = i;
    while (end < entries.size() && entries[end].platform == entries[i].platform) ++end;
    r.U8(at, end == entries.size() ? 0x91 : 0x90);
    r.U8(at + 1, entries[i].platform);
    r.Le16(at + 2, static_cast<unsigned>(end - i));
    at += kEntry;
    for (; i < end; ++i, at += kEntry) WriteBootEntry(r, at, entries[i], *image.bootImages[i]);
  }
  return sector;
}

}  // namespace isowriter
