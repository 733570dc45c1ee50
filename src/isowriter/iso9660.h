#pragma once
// The ISO 9660 side of the image: volume descriptors, path tables, directory records and
// the Rock Ridge entries in them.
#include <cstdint>
#include <string>

#include "isowriter/bytes.h"
#include "isowriter/image_tree.h"

namespace isowriter {

// Rock Ridge entry sizes in a directory record.
inline constexpr std::size_t kPxSize = 44;  // RRIP 1.12, with the file serial number
inline constexpr std::size_t kTfSize = 12;  // modification time, short form
inline constexpr std::size_t kCeSize = 28;
inline constexpr std::size_t kSpSize = 7;
inline constexpr std::size_t kNmHeader = 5;
inline constexpr std::size_t kNmMaxName = 250;
inline constexpr std::size_t kIsoIdMax = 207;

// How an entry's Rock Ridge name is kept, and the longest identifier that then fits.
struct RecordPlan {
  bool nameInContinuation;
  std::size_t maxIdentifier;
};
RecordPlan PlanRecord(bool rockRidge, std::size_t rockRidgeNameBytes);

// Size of one directory record for the entry (or for "." / ".." of a folder).
std::size_t ChildRecordSize(const Image& image, const Node& child);
std::size_t DotRecordSize(const Image& image, const Node& folder, bool dotDot);
// Number of directory records: several for a file of 4 GiB or more.
std::uint64_t ExtentCount(const Node& node);
// Bytes of the Rock Ridge continuation area: the root's ER entry, or a long name's NM entries.
std::size_t ContinuationSize(const Image& image, const Node& node);
std::size_t PathTableEntrySize(const Node& folder);

// Sectors, each exactly kSector bytes.
Bytes PrimaryDescriptor(const Image& image, bool enhanced);
Bytes TerminatorDescriptor();
Bytes PathTable(const Image& image, bool bigEndian);  // whole sectors
// The folder's directory records, handed on a sector at a time.
void WriteDirectorySectors(const Image& image, const Node& folder, ByteSink& out);
Bytes ContinuationSectors(const Image& image);

// Seven-byte recording time of a directory record, in UTC.
void WriteRecordTime(Record record, std::size_t at, std::int64_t seconds);

}  // namespace isowriter
