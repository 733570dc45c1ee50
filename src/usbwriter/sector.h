#pragma once
// The one sector size the stick writer writes: the size its partition tables, FAT32 and boot
// code count in (a disk of any other logical sector size is refused).
#include <array>
#include <cstdint>

namespace usbwriter {

inline constexpr std::uint32_t kSectorBytes = 512;
using Sector = std::array<std::uint8_t, kSectorBytes>;

}  // namespace usbwriter
