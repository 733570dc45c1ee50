#pragma once
// The stick's BIOS boot code, assembled from boot/*.asm at build time.
//
// The master boot record's code starts the active partition. The FAT32 volume's boot code
// reads the file system's facts from the boot sector's BIOS parameter block at run time
// (hidden sectors, sectors per cluster, reserved sectors, FAT size, root cluster), so the
// same bytes serve every stick size; the writer fills the parameter block around them.
//
// What the writer puts around the code:
// - sector 0 of the disk: MbrCode() at 0..439, the disk signature at 440..443, zero at
//   444..445, the table at 446..509 with the stick's partition marked active (80h) and its
//   first sector at entry offset 8, 55 AA at 510..511;
// - the volume's sector 0: EB 58 90 at 0..2, the parameter block at 3..89 (hidden sectors =
//   the partition's first sector on the disk, bytes per sector = the disk's, the reserved
//   sectors, FAT size, flags and root cluster as written), Fat32BootSectorCode() at
//   90..509, 55 AA at 510..511; its copy at kBackupBootSector (fat_format.h);
// - Fat32SecondSector() as the volume's sector kBootCodeSector, its copy kBackupBootSector
//   sectors later; the build assembles the code with that same sector number;
// - BOOTMGR in the root folder (8.3 name "BOOTMGR", no extension), at most 7F000h bytes, and
//   only as much as fits between 2000:0000 and the end of conventional memory that the
//   BIOS reports (INT 12h); the code refuses a larger one ("BOOTMGR zu gross").
#include <cstdint>
#include <span>

namespace usbwriter::boot {

// Bytes 0..439 of the master boot record (signature, table and 55 AA follow).
std::span<const std::uint8_t, 440> MbrCode();

// Bytes 90..509 of the FAT32 volume's boot sector, after the parameter block; bytes 0..2
// of the sector are EB 58 90 (a jump to byte 90), bytes 510..511 are 55 AA.
std::span<const std::uint8_t, 420> Fat32BootSectorCode();

// The whole of the volume's reserved sector kBootCodeSector (ending in 55 AA), which the boot
// sector's code loads and continues in. Its backup copy goes kBackupBootSector sectors later.
std::span<const std::uint8_t, 512> Fat32SecondSector();

}  // namespace usbwriter::boot
