#pragma once
// FAT32 as Microsoft's "FAT: General Overview of On-Disk Format" (fatgen103) describes it:
// the volume's geometry, its boot sector, FSInfo sector and directory entries. Pure.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "usbwriter/sector.h"

namespace usbwriter {

// The reserved sectors: the boot sector (0), FSInfo and the boot code's second sector, which
// the boot sector's code loads; from kBackupBootSector on a copy of all three in the same
// order; zeros elsewhere. The build hands kBootCodeSector to the boot code (boot/CMakeLists.txt
// reads it from this line), so the writer and the code always name the same sector.
inline constexpr std::uint32_t kReservedSectors = 32;
inline constexpr std::uint32_t kFsInfoSector = 1;
inline constexpr std::uint32_t kBootCodeSector = 2;
inline constexpr std::uint32_t kBackupBootSector = 6;
static_assert(kFsInfoSector != 0 && kBootCodeSector != 0 && kFsInfoSector != kBootCodeSector,
              "the boot sector, FSInfo and the boot code's second sector each need a sector of their own");
static_assert(kFsInfoSector < kBackupBootSector && kBootCodeSector < kBackupBootSector,
              "the copies must lie behind all three originals");
static_assert(kBackupBootSector + kFsInfoSector < kReservedSectors && kBackupBootSector + kBootCodeSector < kReservedSectors,
              "the copies must lie in the reserved sectors");
inline constexpr std::uint32_t kFatCount = 2;
inline constexpr std::uint32_t kRootCluster = 2;
inline constexpr std::uint32_t kMinClusters = 65525;       // fewer make the volume FAT16
inline constexpr std::uint32_t kMaxClusters = 0x0FFFFFF5;  // cluster numbers stay below 0x0FFFFFF7
inline constexpr std::uint32_t kEndOfChain = 0x0FFFFFFF;
inline constexpr std::uint64_t kMaxFileBytes = 0xFFFFFFFFull;  // 4 GiB less one byte
inline constexpr std::uint32_t kMaxDirectoryEntries = 65536;  // 2 MiB of 32-byte entries

struct FatGeometry {
  std::uint32_t totalSectors = 0;       // of the volume
  std::uint32_t sectorsPerCluster = 0;
  std::uint32_t fatSectors = 0;         // each of the two
  std::uint32_t clusters = 0;           // data clusters, numbered 2..clusters+1
  std::uint32_t ClusterBytes() const { return sectorsPerCluster * kSectorBytes; }
  std::uint32_t DataStart() const { return kReservedSectors + kFatCount * fatSectors; }  // sector in the volume
  std::uint64_t ClusterSector(std::uint32_t cluster) const {
    return DataStart() + static_cast<std::uint64_t>(cluster - 2) * sectorsPerCluster;
  }
};

// The cluster size for a volume of this many sectors: 4 KiB up to 8 GiB, 8 KiB up to
// 16 GiB, 16 KiB up to 32 GiB, 32 KiB above (Microsoft's table); halved while fewer than
// 65,525 clusters would result.
std::uint32_t DefaultSectorsPerCluster(std::uint64_t volumeSectors);

// The geometry of a volume that starts `volumeFirstSector` sectors into the disk: 32
// reserved sectors, two FATs of the size fatgen103's formula gives, each grown so the data
// region starts on a whole MiB of the disk. Nothing when no cluster size gives at least
// 65,525 clusters (the volume is too small) or the volume is larger than 2 TiB.
std::optional<FatGeometry> ChooseGeometry(std::uint64_t volumeSectors, std::uint64_t volumeFirstSector);

struct VolumeFacts {
  std::uint32_t hiddenSectors = 0;  // the partition's first LBA
  std::uint32_t volumeId = 0;
  std::string label;  // at most 11 characters, already as FAT keeps it
};

// Sector 0 of the volume (and its copy in sector 6): jump, parameter block, the boot code.
Sector BootSector(const FatGeometry& geometry, const VolumeFacts& facts,
                                         std::span<const std::uint8_t, 420> code);
// Sector 1 (and its copy in sector 7).
Sector FsInfoSector(std::uint32_t freeClusters, std::uint32_t nextFree);

// FAT's time and date of a local time (seconds since 1970 as on the local clock), clamped
// to 1980-01-01 00:00:00 .. 2107-12-31 23:59:58.
struct FatTime {
  std::uint16_t time = 0, date = 0;
  std::uint8_t tenths = 0;  // of the creation time: the odd second
};
FatTime ToFatTime(std::int64_t localSeconds);

// A short directory entry.
struct ShortEntry {
  std::array<char, 11> name{};  // blank padded, as stored
  std::uint8_t attributes = 0;
  std::uint8_t caseFlags = 0;  // 0x08 base in lower case, 0x10 extension in lower case
  FatTime time;
  std::uint32_t cluster = 0;
  std::uint32_t size = 0;
};
inline constexpr std::uint8_t kAttrVolumeLabel = 0x08, kAttrDirectory = 0x10, kAttrArchive = 0x20, kAttrLongName = 0x0F;
void PutShortEntry(std::uint8_t* at, const ShortEntry& entry);

}  // namespace usbwriter
