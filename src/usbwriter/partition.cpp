/*
 * Works out where the stick's single partition lies and builds the sectors of an MBR or GPT
 * partition table in memory; writing them is left to the caller. PlacePartition comes first, and
 * its result goes into MasterBootRecord, or into both GptPrimary and GptBackup. The two GPT halves
 * must get the same disk size, partition and identity, since their entry arrays have to be equal
 * and their headers point at each other. Sector ranges are passed as first and count, but the
 * tables store the last sector inclusively in several places.
 */
#include "usbwriter/partition.h"

#include <algorithm>
#include <cstring>

#include "writer_common/bytes.h"

namespace usbwriter {

// Kept in the byte order of the disk, as Entries copies it unchanged.
const Guid kBasicDataType = {0xA2, 0xA0, 0xD0, 0xEB, 0xE5, 0xB9, 0x33, 0x44,
                             0x87, 0xC0, 0x68, 0xB6, 0xB7, 0x26, 0x99, 0xC7};

namespace {

constexpr std::uint64_t kTwoTiBSectors = 0x100000000ull;  // sector counts are 32-bit in MBR and FAT32
constexpr std::uint32_t kEntries = 128, kEntryBytes = 128;
constexpr std::uint64_t kEntrySectors = kEntries * kEntryBytes / kSectorBytes;  // 32

// Cylinder, head and sector of an LBA for 255 heads and 63 sectors a track; beyond 1024
// cylinders the largest value, as every partitioner writes it.
void Chs(std::uint8_t* at, std::uint64_t lba) {
  // LBA 2048 gives cylinder 0, head 32 (2048 / 63) and sector 33 (2048 % 63 + 1, as sectors count
  // from 1). The cap below applies from LBA 16,450,560 on, which is 1024 * 255 * 63.
  const std::uint64_t cylinder = lba / (255 * 63);
  if (cylinder > 1023) {
    at[0] = 0xFE;
    at[1] = 0xFF;
    at[2] = 0xFF;
    return;
  }
  const unsigned head = static_cast<unsigned>(lba / 63 % 255), sector = static_cast<unsigned>(lba % 63 + 1);
  at[0] = static_cast<std::uint8_t>(head);
  // The sector needs six bits, so the cylinder's bits 8 and 9 go into the top two. Cylinder 300
  // leaves 0x40 here and 44 in the next byte.
  at[1] = static_cast<std::uint8_t>(sector | ((cylinder >> 2) & 0xC0));
  at[2] = static_cast<std::uint8_t>(cylinder & 0xFF);
}

// Fills one 16-byte MBR entry. sectors must be at least 1, or the end address would fall before
// first; both numbers must fit 32 bits, as the casts would cut them silently.
void Entry(std::uint8_t* at, std::uint8_t status, std::uint8_t type, std::uint64_t first, std::uint64_t sectors) {
  at[0] = status;
  Chs(at + 1, first);
  at[4] = type;
  Chs(at + 5, first + sectors - 1);
  writer::Record entry(at, 16);
  entry.Le32(8, static_cast<std::uint32_t>(first));
  entry.Le32(12, static_cast<std::uint32_t>(sectors));
}

// Only the first of the 128 entries is used; the others stay zero, which marks them unused. The
// checksum covers the whole array, empty entries included.
std::vector<std::uint8_t> Entries(const PartitionPlace& partition, const TableIdentity& identity) {
  std::vector<std::uint8_t> entries(kEntries * kEntryBytes, 0);
  writer::Record record(entries);
  std::memcpy(entries.data(), kBasicDataType.data(), 16);
  std::memcpy(entries.data() + 16, identity.partitionGuid.data(), 16);
  record.Le64(32, partition.first);
  record.Le64(40, partition.first + partition.sectors - 1);
  const char16_t* name = u"Basic data partition";
  for (int i = 0; name[i]; ++i) record.Le16(56 + 2 * i, name[i]);
  return entries;
}

// The backup header swaps its own address with the other header's and names its own copy of the
// entries. On a disk of 1,000,000 sectors the last usable sector is 999,966, the backup entries
// fill 999,967 to 999,998, and the backup header is sector 999,999.
std::vector<std::uint8_t> Header(std::uint64_t diskSectors, const TableIdentity& identity, bool backup,
                                 std::uint32_t entriesCrc) {
  std::vector<std::uint8_t> header(kSectorBytes, 0);
  std::uint8_t* h = header.data();
  writer::Record record(header);
  std::memcpy(h, "EFI PART", 8);
  record.Le32(8, 0x00010000);
  record.Le32(12, 92);
  const std::uint64_t last = diskSectors - 1;
  record.Le64(24, backup ? last : 1);
  record.Le64(32, backup ? 1 : last);
  record.Le64(40, 2 + kEntrySectors);                  // first usable: 34
  record.Le64(48, diskSectors - 2 - kEntrySectors);   // last usable: before the backup entries
  std::memcpy(h + 56, identity.diskGuid.data(), 16);
  record.Le64(72, backup ? diskSectors - 1 - kEntrySectors : 2);
  record.Le32(80, kEntries);
  record.Le32(84, kEntryBytes);
  record.Le32(88, entriesCrc);
  // Must come last: the checksum covers all 92 header bytes, with its own field still zero while
  // it is computed.
  record.Le32(16, Crc32(h, 92));
  return header;
}

}  // namespace

Guid RandomGuid(const std::array<std::uint8_t, 16>& random) {
  Guid guid = random;
  guid[7] = static_cast<std::uint8_t>((guid[7] & 0x0F) | 0x40);  // version 4, in the third field's high byte
  guid[8] = static_cast<std::uint8_t>((guid[8] & 0x3F) | 0x80);  // variant 10
  return guid;
}

// Works byte by byte through a table built on the first call. As crc is inverted on entry and on
// return, the result for one piece can be passed in as crc to continue with the next.
std::uint32_t Crc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc) {
  static const auto table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  crc = ~crc;
  for (std::size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

// Returns an empty place when the disk has no room for a partition. On a disk above 2 TiB the
// partition ends at that limit under either scheme.
PartitionPlace PlacePartition(Scheme scheme, std::uint64_t diskSectors) {
  std::uint64_t end = std::min(diskSectors, kTwoTiBSectors);  // one past the partition's last sector
  if (scheme == Scheme::Gpt) {
    // Without this the unsigned subtraction below would wrap on a tiny disk and give a huge end.
    if (diskSectors < kGptBackupSectors + 1) return {};
    end = std::min(end, diskSectors - kGptBackupSectors);  // before the backup entries
    end = end / kMiBSectors * kMiBSectors;
  }
  if (end <= kPartitionStart) return {};
  return {kPartitionStart, end - kPartitionStart};
}

Sector MasterBootRecord(std::span<const std::uint8_t, 440> code, std::uint32_t signature,
                                               const PartitionPlace& partition) {
  Sector mbr{};
  std::copy(code.begin(), code.end(), mbr.begin());
  writer::Record(mbr.data(), mbr.size()).Le32(440, signature);
  // Marked active (0x80), type 0x0C for FAT32 with LBA addressing. The other three entries stay
  // zero.
  Entry(mbr.data() + 446, 0x80, 0x0C, partition.first, partition.sectors);
  mbr[510] = 0x55;
  mbr[511] = 0xAA;
  return mbr;
}

// Returns the disk's first 34 sectors in one piece: protective MBR, header, then 32 sectors of
// entries.
std::vector<std::uint8_t> GptPrimary(std::span<const std::uint8_t, 440> code, std::uint64_t diskSectors,
                                     const PartitionPlace& partition, const TableIdentity& identity) {
  std::vector<std::uint8_t> sectors((2 + kEntrySectors) * kSectorBytes, 0);
  // The protective MBR: one entry of type EE over the whole disk (as far as 32 bits reach),
  // not active, no signature.
  std::copy(code.begin(), code.end(), sectors.begin());
  Entry(sectors.data() + 446, 0x00, 0xEE, 1, std::min<std::uint64_t>(diskSectors - 1, 0xFFFFFFFFull));
  sectors[510] = 0x55;
  sectors[511] = 0xAA;
  // The entries are built before the header, which carries their checksum.
  const std::vector<std::uint8_t> entries = Entries(partition, identity);
  const std::vector<std::uint8_t> header = Header(diskSectors, identity, false, Crc32(entries.data(), entries.size()));
  std::copy(header.begin(), header.end(), sectors.begin() + kSectorBytes);
  std::copy(entries.begin(), entries.end(), sectors.begin() + 2 * kSectorBytes);
  return sectors;
}

// Here the entries come first and the header last, 33 sectors in all. They must be written from
// sector diskSectors - 33 on, so that they end with the disk and match the addresses in the
// header.
std::vector<std::uint8_t> GptBackup(std::uint64_t diskSectors, const PartitionPlace& partition,
                                    const TableIdentity& identity) {
  std::vector<std::uint8_t> sectors = Entries(partition, identity);
  const std::vector<std::uint8_t> header = Header(diskSectors, identity, true, Crc32(sectors.data(), sectors.size()));
  sectors.insert(sectors.end(), header.begin(), header.end());
  return sectors;
}

}  // namespace usbwriter
