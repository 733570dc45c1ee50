#pragma once
// The stick's partition table: a master boot record with one active FAT32 partition
// (boots on BIOS and UEFI), or a GUID partition table behind a protective MBR (UEFI only).
// Pure: sectors in, bytes out.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "usbwriter/options.h"
#include "usbwriter/sector.h"

namespace usbwriter {

inline constexpr std::uint64_t kPartitionStart = 2048;  // 1 MiB
inline constexpr std::uint64_t kMiBSectors = 2048;

using Guid = std::array<std::uint8_t, 16>;  // as stored on disk (first three fields little-endian)

// "Basic data" (EBD0A0A2-B9E5-4433-87C0-68B6B72699C7) as stored on disk.
extern const Guid kBasicDataType;

// A random GUID (version 4, RFC 4122 variant) from 16 random bytes.
Guid RandomGuid(const std::array<std::uint8_t, 16>& random);

// The CRC-32 of ISO 3309 / ITU-T V.42 (polynomial 0x04C11DB7, reflected), as GPT uses it.
std::uint32_t Crc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc = 0);

// Where the one partition lies on a disk of `diskSectors` sectors: from sector 2048 to the
// end (MBR) or to the last whole MiB before the backup GPT (GPT), at most up to 2 TiB.
// Nothing when the disk is too small for a partition.
struct PartitionPlace {
  std::uint64_t first = 0;    // LBA
  std::uint64_t sectors = 0;  // count
};
PartitionPlace PlacePartition(Scheme scheme, std::uint64_t diskSectors);

struct TableIdentity {
  std::uint32_t diskSignature = 0;  // MBR
  Guid diskGuid{}, partitionGuid{};  // GPT
};

// Sector 0 for the MBR scheme: boot code, disk signature, one active entry of type 0x0C.
Sector MasterBootRecord(std::span<const std::uint8_t, 440> code, std::uint32_t signature,
                                               const PartitionPlace& partition);

// The GPT scheme: sectors 0..33 (protective MBR, header, 128 entries) and the backup at
// the disk's end (entries, then the header in the last sector): 33 sectors.
std::vector<std::uint8_t> GptPrimary(std::span<const std::uint8_t, 440> code, std::uint64_t diskSectors,
                                     const PartitionPlace& partition, const TableIdentity& identity);
std::vector<std::uint8_t> GptBackup(std::uint64_t diskSectors, const PartitionPlace& partition,
                                    const TableIdentity& identity);
inline constexpr std::uint64_t kGptBackupSectors = 33;

}  // namespace usbwriter
