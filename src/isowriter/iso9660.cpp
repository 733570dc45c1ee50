/*
 * Writes the ISO 9660 side of the image: volume descriptors, path tables, directory sectors and,
 * with Rock Ridge, the system use entries and their continuation areas. The size functions
 * foretell what the writers produce, so each pair must change together; a node's
 * nameInContinuation steers both alike. Identifiers, sector numbers and directory lengths must
 * already stand in the nodes and the layout when a writer runs.
 */
#include "isowriter/iso9660.h"

#include <algorithm>

#include "writer_common/civil_time.h"
#include "isowriter/names.h"

namespace isowriter {
namespace {

// Rock Ridge extension reference of RRIP 1.12.
constexpr std::string_view kErId = "IEEE_P1282";
constexpr std::string_view kErDescriptor = "THE IEEE P1282 PROTOCOL PROVIDES SUPPORT FOR POSIX FILE SYSTEM SEMANTICS.";
// Its source text ends in the name of the standard's document, spelt out letter by letter.
constexpr char kErSourceText[] = {
    'P', 'L', 'E', 'A', 'S', 'E', ' ', 'C', 'O', 'N', 'T', 'A', 'C', 'T', ' ', 'T', 'H', 'E', ' ', 'I', 'E', 'E',
    'E', ' ', 'S', 'T', 'A', 'N', 'D', 'A', 'R', 'D', 'S', ' ', 'D', 'E', 'P', 'A', 'R', 'T', 'M', 'E', 'N', 'T',
    ',', ' ', 'P', 'I', 'S', 'C', 'A', 'T', 'A', 'W', 'A', 'Y', ',', ' ', 'N', 'J', ',', ' ', 'U', 'S', 'A', ' ',
    'F', 'O', 'R', ' ', 'T', 'H', 'E', ' ', 'P', '1', '2', '8', '2', ' ', 'S', 'P', 'E', 'C', 'I', 'F', 'I', 'C',
    'A', 'T', 'I', 'O', 'N', '.'};
constexpr std::string_view kErSource(kErSourceText, sizeof kErSourceText);

constexpr std::uint32_t kModeFolder = 0040555;  // r-x for all
constexpr std::uint32_t kModeFile = 0100444;    // r-- for all

// The 33 fixed bytes, the identifier and a padding byte after an even length, so that what follows
// starts at an even offset: lengths 8 and 9 both give 42.
std::size_t IdentifierField(std::size_t length) { return 33 + length + (length % 2 == 0 ? 1 : 0); }
std::size_t Even(std::size_t size) { return size + (size % 2); }

// The parts of a long Rock Ridge name, each within one NM entry and ending on a character.
std::vector<std::string_view> NameParts(std::string_view name) {
  // The parts are views into the given name, which must outlive them. Each cut has to take at
  // least one byte, or the loop would not end.
  std::vector<std::string_view> parts;
  while (!name.empty()) {
    std::string_view part = CutUtf8(name, kNmMaxName);
    parts.push_back(part);
    name.remove_prefix(part.size());
  }
  return parts;
}

// Follows the POSIX custom of two links for a folder and one more for each subfolder: three
// subfolders give 5. Those hidden from the ISO 9660 tree do not count.
std::uint32_t Links(const Node& node) {
  if (!node.directory) return 1;
  std::uint32_t links = 2;
  for (const Node* child : IsoChildren(node)) links += child->directory ? 1 : 0;
  return links;
}

// Collects the entries of one record in the order of the calls. Each starts with a two-letter
// signature, its length in one byte and version 1, so no entry may pass 255 bytes.
class SystemUse {
 public:
  // Readers expect this at the very start of the root's "." record, so it has to be added first.
  void Sp() { Add({'S', 'P', 7, 1, 0xBE, 0xEF, 0}); }
  void Px(const Node& node) {
    Bytes entry(kPxSize);
    Record r(entry);
    r.Text(0, "PX");
    r.U8(2, kPxSize);
    r.U8(3, 1);
    r.Both32(4, node.directory ? kModeFolder : kModeFile);
    r.Both32(12, Links(node));
    r.Both32(20, 0);  // owner
    r.Both32(28, 0);  // group
    r.Both32(36, node.serial);
    Add(entry);
  }
  void Tf(std::int64_t modified) {
    Bytes entry(kTfSize);
    Record r(entry);
    r.Text(0, "TF");
    r.U8(2, kTfSize);
    r.U8(3, 1);
    r.U8(4, 0x02);  // modification time only
    WriteRecordTime(r, 5, modified);
    Add(entry);
  }
  void Nm(std::string_view name, bool continues) {
    Bytes entry(kNmHeader + name.size());
    Record r(entry);
    r.Text(0, "NM");
    r.U8(2, static_cast<unsigned>(entry.size()));
    r.U8(3, 1);
    r.U8(4, continues ? 0x01 : 0x00);
    r.Text(5, name);
    Add(entry);
  }
  // Points to bytes outside the record: for the root they hold the ER entry, for other nodes the
  // long name. The node's continuation fields must be set before.
  void Ce(const Node& node) {
    Bytes entry(kCeSize);
    Record r(entry);
    r.Text(0, "CE");
    r.U8(2, kCeSize);
    r.U8(3, 1);
    r.Both32(4, node.continuationSector);
    r.Both32(12, node.continuationOffset);
    r.Both32(20, node.continuationBytes);
    Add(entry);
  }
  void Er() {
    Bytes entry(8 + kErId.size() + kErDescriptor.size() + kErSource.size());
    Record r(entry);
    r.Text(0, "ER");
    r.U8(2, static_cast<unsigned>(entry.size()));
    r.U8(3, 1);
    r.U8(4, static_cast<unsigned>(kErId.size()));
    r.U8(5, static_cast<unsigned>(kErDescriptor.size()));
    r.U8(6, static_cast<unsigned>(kErSource.size()));
    r.U8(7, 1);
    r.Text(8, kErId);
    r.Text(8 + kErId.size(), kErDescriptor);
    r.Text(8 + kErId.size() + kErDescriptor.size(), kErSource);
    Add(entry);
  }
  const Bytes& Data() const { return bytes_; }

 private:
  void Add(const Bytes& entry) { bytes_.insert(bytes_.end(), entry.begin(), entry.end()); }
  Bytes bytes_;
};

// systemUse is borrowed and must live until the record is written; null means no entries. Flag
// 0x02 marks a folder, 0x80 says that a further extent of the same file follows.
struct RecordFields {
  std::uint32_t extent = 0;
  std::uint32_t length = 0;
  std::int64_t time = 0;
  std::uint8_t flags = 0;
  std::string_view identifier;
  const Bytes* systemUse = nullptr;
};

std::size_t RecordSize(std::size_t identifier, std::size_t systemUse) {
  return Even(IdentifierField(identifier) + systemUse);
}

// The length has one byte and is even, so a record holds at most 254 bytes. Padding is not written
// here: the callers pass zeroed sectors.
void WriteDirectoryRecord(Record out, std::size_t at, const RecordFields& f) {
  const std::size_t su = f.systemUse ? f.systemUse->size() : 0;
  const std::size_t size = RecordSize(f.identifier.size(), su);
  Record r = out.Sub(at, size);
  r.U8(0, static_cast<unsigned>(size));
  r.U8(1, 0);
  r.Both32(2, f.extent);
  r.Both32(10, f.length);
  WriteRecordTime(r, 18, f.time);
  r.U8(25, f.flags);
  r.U8(26, 0);
  r.U8(27, 0);
  r.Both16(28, 1);
  r.U8(32, static_cast<unsigned>(f.identifier.size()));
  r.Text(33, f.identifier);
  if (su) r.Copy(IdentifierField(f.identifier.size()), f.systemUse->data(), su);
}

SystemUse ChildSystemUse(const Node& child) {
  SystemUse su;
  su.Px(child);
  su.Tf(child.modified);
  if (child.nameInContinuation)
    su.Ce(child);
  else
    su.Nm(child.Name(), false);
  return su;
}

SystemUse DotSystemUse(const Node& folder, bool isRoot) {
  SystemUse su;
  if (isRoot) su.Sp();
  su.Px(folder);
  su.Tf(folder.modified);
  if (isRoot) su.Ce(folder);
  return su;
}

// Writes sixteen digits and a zone byte; 86,400 gives 1970010200000000. Zero seconds stands for no
// time and becomes sixteen '0' digits. Clamping the year keeps it to four digits, so the text fits
// its buffer.
void WriteVolumeTime(Record r, std::size_t at, std::int64_t seconds) {
  if (seconds == 0) {
    r.Padded(at, 16, "", '0');
    r.U8(at + 16, 0);
    return;
  }
  const writer::CivilTime t = writer::ToCivil(seconds);
  char text[17];
  std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d00", std::clamp(t.year, 1, 9999), t.month, t.day, t.hour,
                t.minute, t.second);
  r.Text(at, std::string_view(text, 16));
  r.U8(at + 16, 0);
}

}  // namespace

void WriteRecordTime(Record record, std::size_t at, std::int64_t seconds) {
  writer::CivilTime t = writer::ToCivil(seconds);
  // The year is one byte counted from 1900, so times outside 1900 to 2155 move to the nearest end;
  // 2024 is stored as 124.
  if (t.year < 1900) t = {1900, 1, 1, 0, 0, 0};
  if (t.year > 2155) t = {2155, 12, 31, 23, 59, 59};
  record.U8(at, t.year - 1900);
  record.U8(at + 1, t.month);
  record.U8(at + 2, t.day);
  record.U8(at + 3, t.hour);
  record.U8(at + 4, t.minute);
  record.U8(at + 5, t.second);
  record.U8(at + 6, 0);  // UTC
}

RecordPlan PlanRecord(bool rockRidge, std::size_t rockRidgeNameBytes) {
  if (!rockRidge) return {false, kIsoIdMax};
  // An identifier of odd length needs no padding byte. With 100 bytes of entries 254 - 33 - 100
  // leaves 121, and 33 + 121 + 100 fills the 254; 101 bytes count as 102 and leave 119.
  auto longestIdentifier = [](std::size_t systemUse) -> std::size_t {
    const std::size_t room = 254 - 33 - Even(systemUse);  // identifier plus its padding byte
    return room % 2 == 1 ? room : room - 1;
  };
  // The Rock Ridge name stays in the directory record wherever it fits there beside an
  // identifier of some length: readers that do not follow continuation areas still see it.
  // The identifier then gets what is left.
  constexpr std::size_t kShortestIdentifier = 9;
  const std::size_t inRecord = kPxSize + kTfSize + kNmHeader + rockRidgeNameBytes;
  // Tested before the room is worked out, as that subtraction is unsigned. 212 bytes of entries
  // leave exactly 9 and pass; 213 count as 214 and send the name to the continuation area.
  if (rockRidgeNameBytes <= kNmMaxName && 254 - 33 >= Even(inRecord) + kShortestIdentifier)
    return {false, std::min(longestIdentifier(inRecord), kIsoIdMax)};
  return {true, longestIdentifier(kPxSize + kTfSize + kCeSize)};
}

std::uint64_t ExtentCount(const Node& node) {
  if (node.directory || node.size == 0) return 1;
  return (node.size + kIsoExtentMax - 1) / kIsoExtentMax;
}

// Foretells the record that ChildSystemUse and WriteDirectoryRecord produce: an entry added there
// must be counted here as well.
std::size_t ChildRecordSize(const Image& image, const Node& child) {
  std::size_t su = 0;
  if (image.options.rockRidge)
    su = kPxSize + kTfSize + (child.nameInContinuation ? kCeSize : kNmHeader + child.Name().size());
  return RecordSize(child.IsoId().size(), su);
}

std::size_t DotRecordSize(const Image& image, const Node& folder, bool dotDot) {
  std::size_t su = 0;
  if (image.options.rockRidge) {
    su = kPxSize + kTfSize;
    if (!dotDot && &folder == image.root) su += kSpSize + kCeSize;
  }
  return RecordSize(1, su);
}

// Cuts the name with NameParts just as ContinuationSectors does, so the size covers the header of
// each part. The root's area holds the ER entry instead.
std::size_t ContinuationSize(const Image& image, const Node& node) {
  if (&node == image.root) return 8 + kErId.size() + kErDescriptor.size() + kErSource.size();
  std::size_t size = 0;
  for (std::string_view part : NameParts(node.Name())) size += kNmHeader + part.size();
  return size;
}

// The root is recorded as one zero byte, and an odd length gets a padding byte: an identifier of 5
// takes 14 bytes, the root 10.
std::size_t PathTableEntrySize(const Node& folder) {
  const std::size_t length = folder.parent ? folder.IsoId().size() : 1;
  return 8 + length + (length % 2);
}

// Both forms lead to the same root directory and path tables; they differ only in their type and
// version numbers.
Bytes PrimaryDescriptor(const Image& image, bool enhanced) {
  Bytes sector(kSector, 0);
  Record r(sector);
  r.U8(0, enhanced ? 2 : 1);
  r.Text(1, "CD001");
  r.U8(6, enhanced ? 2 : 1);
  r.Padded(8, 32, "");
  r.Padded(40, 32, image.options.volumeId);
  r.Both32(80, image.layout.totalSectors);
  r.Both16(120, 1);
  r.Both16(124, 1);
  r.Both16(128, kSector);
  r.Both32(132, image.layout.pathTableBytes);
  r.Le32(140, image.layout.pathTableL);
  r.Be32(148, image.layout.pathTableM);
  const Node& root = *image.root;
  // Without system use entries this record takes 34 bytes and ends right before the field at 190.
  // The explicit length keeps "\0" from becoming an empty identifier.
  WriteDirectoryRecord(r, 156,
                       {root.isoDirSector, root.isoDirBytes, root.modified, 0x02, std::string_view("\0", 1), nullptr});
  r.Padded(190, 128, "");
  r.Padded(318, 128, "");
  r.Padded(446, 128, "");
  r.Padded(574, 128, "ZHFWINMEDIFORGE MKISOFS");
  r.Padded(702, 37, "");
  r.Padded(739, 37, "");
  r.Padded(776, 37, "");
  WriteVolumeTime(r, 813, image.now);
  WriteVolumeTime(r, 830, image.now);
  WriteVolumeTime(r, 847, 0);
  WriteVolumeTime(r, 864, 0);
  r.U8(881, enhanced ? 2 : 1);
  return sector;
}

Bytes TerminatorDescriptor() {
  Bytes sector(kSector, 0);
  Record r(sector);
  r.U8(0, 255);
  r.Text(1, "CD001");
  r.U8(6, 1);
  return sector;
}

Bytes PathTable(const Image& image, bool bigEndian) {
  const std::uint32_t sectors = (image.layout.pathTableBytes + kSector - 1) / kSector;
  Bytes table(static_cast<std::size_t>(sectors) * kSector, 0);
  Record r(table);
  std::size_t at = 0;
  // Parents are given by number, so dirNumber must be the folder's place in isoFolders counted
  // from 1. The root is its own parent.
  for (const Node* folder : image.isoFolders) {
    const std::string_view id = folder->parent ? folder->IsoId() : std::string_view("\0", 1);
    r.U8(at, static_cast<unsigned>(id.size()));
    r.U8(at + 1, 0);
    const unsigned parent = folder->parent ? folder->parent->dirNumber : 1;
    if (bigEndian) {
      r.Be32(at + 2, folder->isoDirSector);
      r.Be16(at + 6, parent);
    } else {
      r.Le32(at + 2, folder->isoDirSector);
      r.Le16(at + 6, parent);
    }
    r.Text(at + 8, id);
    at += PathTableEntrySize(*folder);
  }
  return table;
}

// Fills one sector at a time and hands it on when the next record does not fit: at 2,020 a record
// of 42 bytes moves to the next sector, and the 28 bytes left stay zero.
void WriteDirectorySectors(const Image& image, const Node& folder, ByteSink& out) {
  Bytes sector(kSector, 0);
  std::uint32_t handedOn = 0;
  auto next = [&] {
    out.Append(sector);
    handedOn += kSector;
    std::fill(sector.begin(), sector.end(), 0);
  };
  const bool rr = image.options.rockRidge;
  const bool isRoot = &folder == image.root;
  std::size_t at = 0;
  auto put = [&](const RecordFields& fields) {
    const std::size_t size = RecordSize(fields.identifier.size(), fields.systemUse ? fields.systemUse->size() : 0);
    if (at + size > kSector) {  // a record never spans two sectors
      next();
      at = 0;
    }
    WriteDirectoryRecord(Record(sector), at, fields);
    at += size;
  };
  const Node& parent = isRoot ? folder : *folder.parent;
  const SystemUse dot = DotSystemUse(folder, isRoot);
  SystemUse dotDot;
  dotDot.Px(parent);
  dotDot.Tf(parent.modified);
  put({folder.isoDirSector, folder.isoDirBytes, folder.modified, 0x02, std::string_view("\0", 1),
       rr ? &dot.Data() : nullptr});
  put({parent.isoDirSector, parent.isoDirBytes, parent.modified, 0x02, std::string_view("\1", 1),
       rr ? &dotDot.Data() : nullptr});
  for (const Node* child : IsoChildren(folder)) {
    const SystemUse su = rr ? ChildSystemUse(*child) : SystemUse();
    if (child->directory) {
      put({child->isoDirSector, child->isoDirBytes, child->modified, 0x02, child->IsoId(), rr ? &su.Data() : nullptr});
      continue;
    }
    const std::uint64_t extents = ExtentCount(*child);
    // A file above the extent limit gets several records of one name. 5 GiB give 4,294,965,248
    // bytes flagged 0x80, then 1,073,743,872 bytes starting 2,097,151 sectors later. An empty file
    // gets one record with extent and length 0.
    for (std::uint64_t k = 0; k < extents; ++k) {
      const std::uint64_t offset = k * kIsoExtentMax;
      const std::uint64_t length = std::min<std::uint64_t>(kIsoExtentMax, child->size - std::min(child->size, offset));
      const std::uint32_t extent =
          child->size == 0 ? 0 : child->DataSector() + static_cast<std::uint32_t>(offset / kSector);
      put({extent, static_cast<std::uint32_t>(length), child->modified,
           static_cast<std::uint8_t>(k + 1 < extents ? 0x80 : 0x00), child->IsoId(), rr ? &su.Data() : nullptr});
    }
  }
  // Hands on the last sector begun, then zero sectors until the length given in the folder's own
  // record is reached.
  do next();
  while (handedOn < folder.isoDirBytes);
}

Bytes ContinuationSectors(const Image& image) {
  Bytes bytes(static_cast<std::size_t>(image.layout.continuationSectors) * kSector, 0);
  Record r(bytes);
  // Each area goes to its node's own place, whatever the order of the walk: two sectors past the
  // first at offset 100 is byte 4,196.
  auto put = [&](const Node& node, const Bytes& entries) {
    r.Copy(static_cast<std::size_t>(node.continuationSector - image.layout.continuationFirst) * kSector +
               node.continuationOffset,
           entries.data(), entries.size());
  };
  SystemUse er;
  er.Er();
  put(*image.root, er.Data());
  for (const Node* folder : image.isoFolders) {
    for (const Node* child : IsoChildren(*folder)) {
      if (!child->nameInContinuation) continue;
      SystemUse names;
      const std::vector<std::string_view> parts = NameParts(child->Name());
      // Every part but the last is marked as continuing, which tells readers to join the next one
      // to it: three parts get 1, 1 and 0.
      for (std::size_t i = 0; i < parts.size(); ++i) names.Nm(parts[i], i + 1 < parts.size());
      put(*child, names.Data());
    }
  }
  return bytes;
}

}  // namespace isowriter
