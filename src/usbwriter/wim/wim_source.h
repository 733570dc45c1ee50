#pragma once
// A WIM file read for splitting: its header and its resource table, checked against the
// file's size so that nothing later reads outside the file.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "usbwriter/wim/wim_format.h"
#include "usbwriter/wim/wim_split.h"

namespace usbwriter::wim {

// The most resource table that is read (about 670,000 resources; a Windows installation
// image holds well under a quarter of that), so memory stays bounded on any input.
inline constexpr std::uint64_t kMaxTableBytes = 32ull << 20;

struct WimSource {
  Header header;
  WimKind kind = WimKind::Plain;
  // Every entry of the table in its order, apart from entries marked free (they hold
  // nothing). For a Plain file each lies inside the file after the header.
  std::vector<TableEntry> entries;
};

// Reads and checks header and table. A solid file is returned with kind Solid and its
// entries unchecked (their offsets point into solid blocks). Nothing, and a German reason,
// for a damaged file, no WIM at all, or one without a resource or an image.
std::optional<WimSource> ReadWimSource(const ReadAt& read, std::uint64_t fileSize, std::string& error);

// Checks what any WIM file's header must hold (tag, length, an uncompressed table of whole
// entries and a description, both inside the file); the German reason when it fails. Used
// for the source and for every part of a set.
bool CheckHeaderLayout(const Header& header, std::uint64_t fileSize, std::string& error);

// Reads the header of a file of `fileSize` bytes; false when it cannot be read.
bool ReadHeader(const ReadAt& read, std::uint64_t fileSize, Header& header, std::string& error);

// Reads and parses `count` table entries starting at `offset`, in bounded chunks.
bool ReadTableEntries(const ReadAt& read, std::uint64_t offset, std::uint64_t count, std::vector<TableEntry>& entries);

// True when a resource lies inside a file of `fileSize` bytes, after its header (an empty
// one anywhere).
bool InsideFile(const ResourceHeader& resource, std::uint64_t fileSize);

}  // namespace usbwriter::wim
