/*
 * Translates the WIM header, the resource headers and the table entries between packed bytes and
 * structs. Fields are moved one by one at fixed byte positions, so neither struct padding nor the
 * machine's byte order reaches the file. The larger records embed resource headers and pass those
 * 24 bytes on to the same pair of functions. Values are taken as found; judging the tag, version
 * or sizes is left to the caller.
 */
#include "usbwriter/wim/wim_format.h"

#include <algorithm>

#include "writer_common/bytes.h"

namespace usbwriter::wim {
namespace {

// The records' fields lie inside spans of their fixed sizes.
std::uint64_t Get(const std::uint8_t* p, std::size_t bytes) { return writer::ReadLe(p, bytes); }
void Put(std::uint8_t* p, std::size_t bytes, std::uint64_t value) { writer::PutLe(p, bytes, value); }

// `p` must have 24 bytes behind it: the span's length is fixed by its type and not measured.
ResourceHeader ResourceAt(const std::uint8_t* p) {
  return ParseResourceHeader(std::span<const std::uint8_t, kResourceHeaderBytes>(p, kResourceHeaderBytes));
}

void PutResource(std::uint8_t* p, const ResourceHeader& value) {
  RecordResourceHeader(value, std::span<std::uint8_t, kResourceHeaderBytes>(p, kResourceHeaderBytes));
}

}  // namespace

ResourceHeader ParseResourceHeader(std::span<const std::uint8_t, kResourceHeaderBytes> bytes) {
  const std::uint8_t* p = bytes.data();
  ResourceHeader value;
  // Only 7 bytes, because the eighth holds the flags. Read as 8, a size of 5 with flags 4 would
  // become 0x0400000000000005.
  value.storedSize = Get(p, 7);
  value.flags = p[7];
  value.offset = Get(p + 8, 8);
  value.originalSize = Get(p + 16, 8);
  return value;
}

void RecordResourceHeader(const ResourceHeader& value, std::span<std::uint8_t, kResourceHeaderBytes> bytes) {
  std::uint8_t* p = bytes.data();
  Put(p, 7, value.storedSize);  // callers keep it below kMaxStoredSize
  p[7] = value.flags;
  Put(p + 8, 8, value.offset);
  Put(p + 16, 8, value.originalSize);
}

TableEntry ParseTableEntry(std::span<const std::uint8_t, kTableEntryBytes> bytes) {
  const std::uint8_t* p = bytes.data();
  TableEntry value;
  value.resource = ResourceAt(p);
  // The fields are packed without gaps, 24 + 2 + 4 + 20 = 50 bytes, which leaves the reference
  // count at an unaligned position.
  value.partNumber = static_cast<std::uint16_t>(Get(p + 24, 2));
  value.referenceCount = static_cast<std::uint32_t>(Get(p + 26, 4));
  std::copy_n(p + 30, value.hash.size(), value.hash.begin());
  return value;
}

void RecordTableEntry(const TableEntry& value, std::span<std::uint8_t, kTableEntryBytes> bytes) {
  std::uint8_t* p = bytes.data();
  PutResource(p, value.resource);
  Put(p + 24, 2, value.partNumber);
  Put(p + 26, 4, value.referenceCount);
  std::copy(value.hash.begin(), value.hash.end(), p + 30);
}

Header ParseHeader(std::span<const std::uint8_t, kHeaderBytes> bytes) {
  const std::uint8_t* p = bytes.data();
  Header value;
  std::copy_n(p, value.tag.size(), value.tag.begin());
  value.headerSize = static_cast<std::uint32_t>(Get(p + 8, 4));
  value.version = static_cast<std::uint32_t>(Get(p + 12, 4));
  value.flags = static_cast<std::uint32_t>(Get(p + 16, 4));
  value.chunkSize = static_cast<std::uint32_t>(Get(p + 20, 4));
  std::copy_n(p + 24, value.guid.size(), value.guid.begin());
  value.partNumber = static_cast<std::uint16_t>(Get(p + 40, 2));
  value.totalParts = static_cast<std::uint16_t>(Get(p + 42, 2));
  value.imageCount = static_cast<std::uint32_t>(Get(p + 44, 4));
  // Three resource headers in a row fill bytes 48 to 119. The boot index follows at 120, the
  // fourth header at 124, and the last 60 bytes run from 148 to 208.
  value.offsetTable = ResourceAt(p + 48);
  value.xmlData = ResourceAt(p + 72);
  value.bootMetadata = ResourceAt(p + 96);
  value.bootIndex = static_cast<std::uint32_t>(Get(p + 120, 4));
  value.integrity = ResourceAt(p + 124);
  // Kept so that recording a parsed header gives back the same 208 bytes.
  std::copy_n(p + 148, value.unused.size(), value.unused.begin());
  return value;
}

// The positions mirror ParseHeader; a change to one must be made in the other.
void RecordHeader(const Header& value, std::span<std::uint8_t, kHeaderBytes> bytes) {
  std::uint8_t* p = bytes.data();
  std::copy(value.tag.begin(), value.tag.end(), p);
  Put(p + 8, 4, value.headerSize);
  Put(p + 12, 4, value.version);
  Put(p + 16, 4, value.flags);
  Put(p + 20, 4, value.chunkSize);
  std::copy(value.guid.begin(), value.guid.end(), p + 24);
  Put(p + 40, 2, value.partNumber);
  Put(p + 42, 2, value.totalParts);
  Put(p + 44, 4, value.imageCount);
  PutResource(p + 48, value.offsetTable);
  PutResource(p + 72, value.xmlData);
  PutResource(p + 96, value.bootMetadata);
  Put(p + 120, 4, value.bootIndex);
  PutResource(p + 124, value.integrity);
  std::copy(value.unused.begin(), value.unused.end(), p + 148);
}

}  // namespace usbwriter::wim
