#include "usbwriter/fat_format.h"

#include <algorithm>
#include <cstring>

#include "writer_common/bytes.h"
#include "writer_common/civil_time.h"

namespace usbwriter {
namespace {

constexpr std::uint64_t kGiBSectors = 2 * 1024 * 1024;

}  // namespace

std::uint32_t DefaultSectorsPerCluster(std::uint64_t volumeSectors) {
  if (volumeSectors <= 8 * kGiBSectors) return 8;    // 4 KiB
  if (volumeSectors <= 16 * kGiBSectors) return 16;  // 8 KiB
  if (volumeSectors <= 32 * kGiBSectors) return 32;  // 16 KiB
  return 64;                                         // 32 KiB
}

std::optional<FatGeometry> ChooseGeometry(std::uint64_t volumeSectors, std::uint64_t volumeFirstSector) {
  if (volumeSectors > 0xFFFFFFFFull) return std::nullopt;
  for (std::uint32_t perCluster = DefaultSectorsPerCluster(volumeSectors); perCluster >= 1; perCluster /= 2) {
    // fatgen103: TmpVal1 = DskSize - ResvdSecCnt; TmpVal2 = (256 * SecPerClus + NumFATs) / 2;
    // FATSz = ceil(TmpVal1 / TmpVal2). It errs on the large side, never the small one.
    if (volumeSectors <= kReservedSectors) return std::nullopt;
    const std::uint64_t tmp1 = volumeSectors - kReservedSectors;
    const std::uint64_t tmp2 = (256ull * perCluster + kFatCount) / 2;
    std::uint64_t fat = (tmp1 + tmp2 - 1) / tmp2;
    // Each FAT grows until the data region begins on a whole MiB of the disk.
    while ((volumeFirstSector + kReservedSectors + kFatCount * fat) % 2048 != 0) ++fat;
    const std::uint64_t data = kReservedSectors + kFatCount * fat;
    if (data >= volumeSectors) continue;
    const std::uint64_t clusters = (volumeSectors - data) / perCluster;
    if (clusters > kMaxClusters) return std::nullopt;
    if (clusters < kMinClusters) continue;
    if (fat * 128 < clusters + 2) return std::nullopt;  // cannot happen with the formula; kept as a check
    FatGeometry geometry;
    geometry.totalSectors = static_cast<std::uint32_t>(volumeSectors);
    geometry.sectorsPerCluster = perCluster;
    geometry.fatSectors = static_cast<std::uint32_t>(fat);
    geometry.clusters = static_cast<std::uint32_t>(clusters);
    return geometry;
  }
  return std::nullopt;
}

Sector BootSector(const FatGeometry& geometry, const VolumeFacts& facts,
                                         std::span<const std::uint8_t, 420> code) {
  Sector s{};
  std::uint8_t* b = s.data();
  writer::Record record(s.data(), s.size());
  b[0] = 0xEB;
  b[1] = 0x58;
  b[2] = 0x90;
  std::memcpy(b + 3, "MSWIN4.1", 8);  // the name fatgen103 recommends for the widest compatibility
  record.Le16(11, kSectorBytes);
  b[13] = static_cast<std::uint8_t>(geometry.sectorsPerCluster);
  record.Le16(14, kReservedSectors);
  b[16] = kFatCount;
  record.Le16(17, 0);  // root entries: none on FAT32
  record.Le16(19, 0);  // 16-bit sector count: none
  b[21] = 0xF8;      // fixed medium
  record.Le16(22, 0);  // 16-bit FAT size: none
  record.Le16(24, 63);   // sectors a track
  record.Le16(26, 255);  // heads
  record.Le32(28, facts.hiddenSectors);
  record.Le32(32, geometry.totalSectors);
  record.Le32(36, geometry.fatSectors);
  record.Le16(40, 0);  // both FATs mirrored
  record.Le16(42, 0);  // version 0.0
  record.Le32(44, kRootCluster);
  record.Le16(48, kFsInfoSector);
  record.Le16(50, kBackupBootSector);
  b[64] = 0x80;  // drive number
  b[66] = 0x29;  // the next three fields are present
  record.Le32(67, facts.volumeId);
  std::memset(b + 71, ' ', 11);
  std::memcpy(b + 71, facts.label.data(), std::min<std::size_t>(facts.label.size(), 11));
  std::memcpy(b + 82, "FAT32   ", 8);
  std::copy(code.begin(), code.end(), s.begin() + 90);
  b[510] = 0x55;
  b[511] = 0xAA;
  return s;
}

Sector FsInfoSector(std::uint32_t freeClusters, std::uint32_t nextFree) {
  Sector s{};
  writer::Record record(s.data(), s.size());
  record.Le32(0, 0x41615252);
  record.Le32(484, 0x61417272);
  record.Le32(488, freeClusters);
  record.Le32(492, nextFree);
  record.Le32(508, 0xAA550000);
  return s;
}

FatTime ToFatTime(std::int64_t localSeconds) {
  constexpr std::int64_t kFirst = 315532800;    // 1980-01-01 00:00:00
  constexpr std::int64_t kLast = 4354819198;    // 2107-12-31 23:59:58
  const writer::CivilTime t = writer::ToCivil(std::clamp(localSeconds, kFirst, kLast));
  FatTime fat;
  fat.date = static_cast<std::uint16_t>(((t.year - 1980) << 9) | (t.month << 5) | t.day);
  fat.time = static_cast<std::uint16_t>((t.hour << 11) | (t.minute << 5) | (t.second / 2));
  fat.tenths = static_cast<std::uint8_t>(t.second % 2 * 100);
  return fat;
}

void PutShortEntry(std::uint8_t* at, const ShortEntry& entry) {
  writer::Record record(at, 32);
  std::memcpy(at, entry.name.data(), 11);
  at[11] = entry.attributes;
  at[12] = entry.caseFlags;
  at[13] = entry.time.tenths;
  record.Le16(14, entry.time.time);  // created
  record.Le16(16, entry.time.date);
  record.Le16(18, entry.time.date);  // last access
  record.Le16(20, entry.cluster >> 16);
  record.Le16(22, entry.time.time);  // written
  record.Le16(24, entry.time.date);
  record.Le16(26, entry.cluster & 0xFFFF);
  record.Le32(28, entry.size);
}

}  // namespace usbwriter
