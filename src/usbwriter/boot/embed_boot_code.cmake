# cmake -DMBR=mbr.bin -DFAT32=fat32_boot.bin -DOUTPUT=boot_code.cpp -P embed_boot_code.cmake
#
# Checks the assembled boot code and writes it as C++ arrays:
#   mbr.bin         exactly 440 bytes (the disk signature and partition table follow);
#   fat32_boot.bin  two 512-byte sectors, each ending in 55 AA: the boot sector (only bytes
#                   90..509 are code; the writer owns the rest) and reserved sector 2.

function(read_bytes file offset count out)
  file(READ ${file} hex OFFSET ${offset} LIMIT ${count} HEX)
  string(REGEX REPLACE "(..)" "0x\\1," hex "${hex}")
  string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n    " hex "${hex}")
  set(${out} "${hex}" PARENT_SCOPE)
endfunction()

function(require_size file size)
  file(SIZE ${file} actual)
  if(NOT actual EQUAL size)
    message(FATAL_ERROR "${file}: ${actual} bytes, must be ${size}: the boot code does not fit")
  endif()
endfunction()

function(require_signature file offset)
  file(READ ${file} hex OFFSET ${offset} LIMIT 2 HEX)
  if(NOT hex STREQUAL "55aa")
    message(FATAL_ERROR "${file}: no 55 AA at byte ${offset}")
  endif()
endfunction()

require_size(${MBR} 440)
require_size(${FAT32} 1024)
file(READ ${FAT32} jump LIMIT 3 HEX)
if(NOT jump STREQUAL "eb5890")
  message(FATAL_ERROR "${FAT32}: the code must start at byte 90, where the writer's EB 58 90 jumps")
endif()
require_signature(${FAT32} 510)
require_signature(${FAT32} 1022)

read_bytes(${MBR} 0 440 mbr)
read_bytes(${FAT32} 90 420 boot_sector)
read_bytes(${FAT32} 512 512 second_sector)

file(WRITE ${OUTPUT} "// Made by embed_boot_code.cmake from the assembled boot code; do not edit.
#include \"boot_code.h\"

namespace usbwriter::boot {
namespace {

constexpr std::uint8_t kMbrCode[440] = {
    ${mbr}
};
constexpr std::uint8_t kFat32BootSectorCode[420] = {
    ${boot_sector}
};
constexpr std::uint8_t kFat32SecondSector[512] = {
    ${second_sector}
};

}  // namespace

std::span<const std::uint8_t, 440> MbrCode() { return std::span<const std::uint8_t, 440>(kMbrCode); }

std::span<const std::uint8_t, 420> Fat32BootSectorCode() {
  return std::span<const std::uint8_t, 420>(kFat32BootSectorCode);
}

std::span<const std::uint8_t, 512> Fat32SecondSector() {
  return std::span<const std::uint8_t, 512>(kFat32SecondSector);
}

}  // namespace usbwriter::boot
")
