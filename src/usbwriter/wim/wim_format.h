#pragma once
// The on-disk structures of a WIM file that a split touches: the 208-byte header, the
// 24-byte resource header and the 50-byte entry of the resource (offset) table. Each has a
// parse and a record function that are exact inverses; all numbers are little-endian.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace usbwriter::wim {

inline constexpr std::size_t kHeaderBytes = 208;
inline constexpr std::size_t kResourceHeaderBytes = 24;
inline constexpr std::size_t kTableEntryBytes = 50;
// The stored size of a resource is a 7-byte number.
inline constexpr std::uint64_t kMaxStoredSize = (std::uint64_t{1} << 56) - 1;
inline constexpr std::array<std::uint8_t, 8> kWimTag{'M', 'S', 'W', 'I', 'M', 0, 0, 0};

// The version a file with solid resources (and LZMS) carries; plain files carry 0x10D00.
inline constexpr std::uint32_t kSolidVersion = 0xE00;

namespace header_flag {
inline constexpr std::uint32_t kCompression = 0x00000002;
inline constexpr std::uint32_t kSpanned = 0x00000008;
inline constexpr std::uint32_t kCompressLzms = 0x00080000;
}  // namespace header_flag

namespace resource_flag {
inline constexpr std::uint8_t kFree = 0x01;
inline constexpr std::uint8_t kMetadata = 0x02;
inline constexpr std::uint8_t kCompressed = 0x04;
inline constexpr std::uint8_t kSpanned = 0x08;
inline constexpr std::uint8_t kSolid = 0x10;
}  // namespace resource_flag

struct ResourceHeader {
  std::uint64_t storedSize = 0;  // bytes in the file (compressed size where compressed)
  std::uint8_t flags = 0;
  std::uint64_t offset = 0;        // from the start of the file (part)
  std::uint64_t originalSize = 0;  // bytes once decompressed
  bool operator==(const ResourceHeader&) const = default;
};

struct TableEntry {
  ResourceHeader resource;
  std::uint16_t partNumber = 0;
  std::uint32_t referenceCount = 0;
  std::array<std::uint8_t, 20> hash{};  // SHA-1 of the resource's original bytes
  bool operator==(const TableEntry&) const = default;
};

struct Header {
  std::array<std::uint8_t, 8> tag{};
  std::uint32_t headerSize = 0;
  std::uint32_t version = 0;
  std::uint32_t flags = 0;
  std::uint32_t chunkSize = 0;
  std::array<std::uint8_t, 16> guid{};
  std::uint16_t partNumber = 0;
  std::uint16_t totalParts = 0;
  std::uint32_t imageCount = 0;
  ResourceHeader offsetTable;
  ResourceHeader xmlData;
  ResourceHeader bootMetadata;
  std::uint32_t bootIndex = 0;
  ResourceHeader integrity;
  std::array<std::uint8_t, 60> unused{};
  bool operator==(const Header&) const = default;
};

ResourceHeader ParseResourceHeader(std::span<const std::uint8_t, kResourceHeaderBytes> bytes);
void RecordResourceHeader(const ResourceHeader& value, std::span<std::uint8_t, kResourceHeaderBytes> bytes);

TableEntry ParseTableEntry(std::span<const std::uint8_t, kTableEntryBytes> bytes);
void RecordTableEntry(const TableEntry& value, std::span<std::uint8_t, kTableEntryBytes> bytes);

Header ParseHeader(std::span<const std::uint8_t, kHeaderBytes> bytes);
void RecordHeader(const Header& value, std::span<std::uint8_t, kHeaderBytes> bytes);

}  // namespace usbwriter::wim
