#include "isowriter/udf.h"

#include <array>
#include <cstdio>

#include "writer_common/civil_time.h"
#include "isowriter/names.h"

namespace isowriter {
namespace {

constexpr unsigned kDescriptorVersion = 2;  // ECMA-167 2nd edition tags, as UDF 1.02 asks
constexpr unsigned kUdfRevision = 0x0102;
constexpr std::uint32_t kPermissionsFile = 0x1084;    // read for owner, group and others
constexpr std::uint32_t kPermissionsFolder = 0x14A5;  // read and execute for all
constexpr std::size_t kEntryHeader = 176;
constexpr std::size_t kMaxShortAds = (kSector - kEntryHeader) / 8;

std::uint32_t BlocksFor(std::uint64_t bytes) { return static_cast<std::uint32_t>((bytes + kSector - 1) / kSector); }

void WriteTag(Record r, unsigned identifier, std::uint32_t location, std::size_t size) {
  r.Le16(0, identifier);
  r.Le16(2, kDescriptorVersion);
  r.U8(4, 0);
  r.U8(5, 0);
  r.Le16(6, 0);  // serial number
  r.Le16(8, UdfCrc(r.Data() + 16, size - 16));
  r.Le16(10, static_cast<unsigned>(size - 16));
  r.Le32(12, location);
  unsigned sum = 0;
  for (int i = 0; i < 16; ++i)
    if (i != 4) sum += r.Data()[i];
  r.U8(4, sum & 0xFF);
}

void WriteTimestamp(Record r, std::size_t at, std::int64_t seconds) {
  writer::CivilTime t = writer::ToCivil(seconds);
  if (t.year < 1) t = {1, 1, 1, 0, 0, 0};  // the years a timestamp holds, as the ISO 9660 side keeps to
  if (t.year > 9999) t = {9999, 12, 31, 23, 59, 59};
  r.Le16(at, 0x1000);  // local time, offset 0 minutes from UTC
  r.Le16(at + 2, static_cast<unsigned>(t.year));
  r.U8(at + 4, t.month);
  r.U8(at + 5, t.day);
  r.U8(at + 6, t.hour);
  r.U8(at + 7, t.minute);
  r.U8(at + 8, t.second);
  r.U8(at + 9, 0);
  r.U8(at + 10, 0);
  r.U8(at + 11, 0);
}

void WriteCharspec(Record r, std::size_t at) {
  r.U8(at, 0);  // CS0
  r.Padded(at + 1, 63, "OSTA Compressed Unicode", '\0');
}

// An entity identifier; the UDF ones carry the revision in their suffix, the domain ones
// also its flags: hard and soft write protection, as a disc that cannot change.
enum class Suffix { Plain, Udf, Domain };

void WriteRegid(Record r, std::size_t at, std::string_view identifier, Suffix suffix) {
  r.U8(at, 0);
  r.Padded(at + 1, 23, identifier, '\0');
  for (std::size_t i = 24; i < 32; ++i) r.U8(at + i, 0);
  if (suffix != Suffix::Plain) r.Le16(at + 24, kUdfRevision);
  if (suffix == Suffix::Domain) r.U8(at + 26, 0x03);
}

void WriteImplementation(Record r, std::size_t at) { WriteRegid(r, at, "*zhfWinMediforge", Suffix::Plain); }

void WriteLongAd(Record r, std::size_t at, std::uint32_t length, std::uint32_t block, std::uint32_t uniqueId = 0) {
  r.Le32(at, length);
  r.Le32(at + 4, block);
  r.Le16(at + 8, 0);  // partition reference number
  r.Le16(at + 10, 0);
  r.Le32(at + 12, uniqueId);
}

std::u32string Label(const Image& image) { return DecodeUtf8(image.options.volumeId).value_or(U""); }

std::u32string Decoded(std::string_view name) { return DecodeUtf8(name).value_or(U""); }

}  // namespace

std::uint16_t UdfCrc(const std::uint8_t* data, std::size_t size) {
  static const std::array<std::uint16_t, 256> table = [] {
    std::array<std::uint16_t, 256> t{};
    for (unsigned i = 0; i < 256; ++i) {
      std::uint16_t crc = static_cast<std::uint16_t>(i << 8);
      for (int bit = 0; bit < 8; ++bit) crc = static_cast<std::uint16_t>(crc & 0x8000 ? (crc << 1) ^ 0x1021 : crc << 1);
      t[i] = crc;
    }
    return t;
  }();
  std::uint16_t crc = 0;
  for (std::size_t i = 0; i < size; ++i) crc = static_cast<std::uint16_t>((crc << 8) ^ table[(crc >> 8) ^ data[i]]);
  return crc;
}

std::size_t UdfFidSize(std::size_t identifierBytes) { return (38 + identifierBytes + 3) / 4 * 4; }

std::size_t UdfFidStreamSize(const Image&, const Node& folder) {
  std::size_t size = UdfFidSize(0);  // the parent entry
  for (const Node* child : UdfChildren(folder)) {
    const std::size_t id = OstaCompressed(Decoded(child->Name())).size();
    if (id > 255)
      throw WriterError(child->Path(), "Der Name ist für UDF zu lang (höchstens 254 Zeichen, 127 außerhalb von Latin-1).");
    size += UdfFidSize(id);
  }
  return size;
}

Bytes UdfRecognitionSequence() {
  Bytes bytes(3 * kSector, 0);
  Record r(bytes);
  const char* ids[] = {"BEA01", "NSR02", "TEA01"};
  for (int i = 0; i < 3; ++i) {
    r.U8(i * kSector, 0);
    r.Text(i * kSector + 1, ids[i]);
    r.U8(i * kSector + 6, 1);
  }
  return bytes;
}

Bytes UdfVolumeDescriptors(const Image& image, std::uint32_t at) {
  Bytes bytes(16 * kSector, 0);
  const Layout& layout = image.layout;
  auto sector = [&](int i) { return Record(bytes.data() + i * kSector, kSector); };
  unsigned sequence = 0;

  {  // Primary volume descriptor
    Record r = sector(0);
    r.Le32(16, sequence++);
    r.Le32(20, 0);
    WriteDstring(r, 24, 32, Label(image));
    r.Le16(56, 1);
    r.Le16(58, 1);
    r.Le16(60, 2);
    r.Le16(62, 2);
    r.Le32(64, 1);
    r.Le32(68, 1);
    // Sixteen hex digits unique for the image: the time of writing in microseconds.
    char unique[17];
    std::snprintf(unique, sizeof unique, "%016llX", static_cast<unsigned long long>(image.stampMicroseconds));
    WriteDstring(r, 72, 128, Decoded(std::string(unique) + image.options.volumeId));
    WriteCharspec(r, 200);
    WriteCharspec(r, 264);
    WriteImplementation(r, 344);
    WriteTimestamp(r, 376, image.now);
    WriteImplementation(r, 388);
    WriteTag(r, 1, at + 0, 512);
  }
  {  // Implementation use volume descriptor
    Record r = sector(1);
    r.Le32(16, sequence++);
    WriteRegid(r, 20, "*UDF LV Info", Suffix::Udf);
    WriteCharspec(r, 52);
    WriteDstring(r, 116, 128, Label(image));
    WriteImplementation(r, 352);
    WriteTag(r, 4, at + 1, 512);
  }
  {  // Partition descriptor: one read-only partition, no space bitmaps
    Record r = sector(2);
    r.Le32(16, sequence++);
    r.Le16(20, 1);
    r.Le16(22, 0);
    WriteRegid(r, 24, "+NSR02", Suffix::Plain);
    r.Le32(184, 1);
    r.Le32(188, layout.partitionStart);
    r.Le32(192, layout.partitionBlocks);
    WriteImplementation(r, 196);
    WriteTag(r, 5, at + 2, 512);
  }
  {  // Logical volume descriptor
    Record r = sector(3);
    r.Le32(16, sequence++);
    WriteCharspec(r, 20);
    WriteDstring(r, 84, 128, Label(image));
    r.Le32(212, kSector);
    WriteRegid(r, 216, "*OSTA UDF Compliant", Suffix::Domain);
    WriteLongAd(r, 248, 2 * kSector, 0);  // the file set descriptor sequence
    r.Le32(264, 6);
    r.Le32(268, 1);
    WriteImplementation(r, 272);
    r.Le32(432, 2 * kSector);
    r.Le32(436, layout.udfIntegrity);
    r.U8(440, 1);  // type 1 partition map
    r.U8(441, 6);
    r.Le16(442, 1);
    r.Le16(444, 0);
    WriteTag(r, 6, at + 3, 446);
  }
  {  // Unallocated space descriptor: none
    Record r = sector(4);
    r.Le32(16, sequence++);
    r.Le32(20, 0);
    WriteTag(r, 7, at + 4, 24);
  }
  WriteTag(sector(5), 8, at + 5, 512);  // terminating descriptor
  return bytes;
}

Bytes UdfIntegrity(const Image& image) {
  Bytes bytes(2 * kSector, 0);
  const Layout& layout = image.layout;
  Record r(bytes.data(), kSector);
  WriteTimestamp(r, 16, image.now);
  r.Le32(28, 1);  // closed
  r.Le64(40, layout.nextUniqueId);
  r.Le32(72, 1);
  r.Le32(76, 46);
  r.Le32(80, 0);  // free space
  r.Le32(84, layout.partitionBlocks);
  WriteImplementation(r, 88);
  r.Le32(120, layout.files);
  r.Le32(124, layout.folders);
  r.Le16(128, kUdfRevision);
  r.Le16(130, kUdfRevision);
  r.Le16(132, kUdfRevision);
  WriteTag(r, 9, layout.udfIntegrity, 134);
  WriteTag(Record(bytes.data() + kSector, kSector), 8, layout.udfIntegrity + 1, 512);
  return bytes;
}

Bytes UdfAnchor(const Image& image, std::uint32_t at) {
  Bytes bytes(kSector, 0);
  Record r(bytes);
  r.Le32(16, 16 * kSector);
  r.Le32(20, image.layout.udfMainVds);
  r.Le32(24, 16 * kSector);
  r.Le32(28, image.layout.udfReserveVds);
  WriteTag(r, 2, at, 512);
  return bytes;
}

Bytes UdfFileSet(const Image& image) {
  Bytes bytes(2 * kSector, 0);
  Record r(bytes.data(), kSector);
  WriteTimestamp(r, 16, image.now);
  r.Le16(28, 3);
  r.Le16(30, 3);
  r.Le32(32, 1);
  r.Le32(36, 1);
  r.Le32(40, 0);
  r.Le32(44, 0);
  WriteCharspec(r, 48);
  WriteDstring(r, 112, 128, Label(image));
  WriteCharspec(r, 240);
  WriteDstring(r, 304, 32, Label(image));
  WriteLongAd(r, 400, kSector, image.root->udfEntryBlock);
  WriteRegid(r, 416, "*OSTA UDF Compliant", Suffix::Domain);
  WriteTag(r, 256, 0, 512);
  WriteTag(Record(bytes.data() + kSector, kSector), 8, 1, 512);
  return bytes;
}

namespace {

std::uint32_t FolderLinks(const Node& folder) {
  std::uint32_t links = 1;
  for (const Node* child : UdfChildren(folder)) links += child->directory ? 1 : 0;
  return links;
}

void WriteFileEntry(const Image& image, Record r, const Node& node) {
  const std::uint32_t partition = image.layout.partitionStart;
  r.Le32(16, 0);
  r.Le16(20, 4);  // strategy 4
  r.Le16(22, 0);
  r.Le16(24, 1);
  r.U8(27, node.directory ? 4 : 5);
  r.Le16(34, 0);  // short allocation descriptors
  r.Le32(36, 0);
  r.Le32(40, 0);
  r.Le32(44, node.directory ? kPermissionsFolder : kPermissionsFile);
  r.Le16(48, node.directory ? FolderLinks(node) : 1);
  const std::uint64_t length = node.directory ? node.udfFidBytes : node.size;
  r.Le64(56, length);
  r.Le64(64, BlocksFor(length));
  WriteTimestamp(r, 72, node.modified);
  WriteTimestamp(r, 84, node.modified);
  WriteTimestamp(r, 96, node.modified);
  r.Le32(108, 1);
  WriteImplementation(r, 128);
  r.Le64(160, node.uniqueId);
  r.Le32(168, 0);
  std::size_t ads = 0;
  auto ad = [&](std::uint64_t bytes, std::uint32_t block) {
    if (ads == kMaxShortAds)
      throw WriterError(node.Path(), "Die Datei ist für einen UDF-Eintrag zu groß (höchstens 234 GiB).");
    r.Le32(kEntryHeader + ads * 8, static_cast<std::uint32_t>(bytes));
    r.Le32(kEntryHeader + ads * 8 + 4, block);
    ++ads;
  };
  if (node.directory) {
    ad(node.udfFidBytes, node.udfFidBlock);
  } else {
    const std::uint32_t first = node.DataSector() - partition;
    for (std::uint64_t offset = 0; offset < node.size; offset += kUdfExtentMax)
      ad(std::min(kUdfExtentMax, node.size - offset), first + static_cast<std::uint32_t>(offset / kSector));
  }
  r.Le32(172, static_cast<std::uint32_t>(ads * 8));
  WriteTag(r, 261, node.udfEntryBlock, kEntryHeader + ads * 8);
}

}  // namespace

void WriteUdfFolderBlocks(const Image& image, const Node& folder, ByteSink& out) {
  Bytes block(kSector, 0);
  WriteFileEntry(image, Record(block), folder);
  out.Append(block);

  // The identifiers run on across block boundaries: whole blocks are handed on as they fill.
  constexpr std::size_t kHandOn = 32 * kSector;
  Bytes stream;
  std::size_t at = 0;  // offset of the stream's buffered part
  auto fid = [&](const Node& target, std::uint8_t characteristics, const Bytes& id) {
    const std::size_t size = UdfFidSize(id.size());
    const std::size_t start = stream.size();
    stream.resize(start + size, 0);
    Record r(stream.data() + start, size);
    r.Le16(16, 1);
    r.U8(18, characteristics);
    r.U8(19, static_cast<unsigned>(id.size()));
    WriteLongAd(r, 20, kSector, target.udfEntryBlock, target.uniqueId);
    r.Le16(36, 0);
    if (!id.empty()) r.Copy(38, id.data(), id.size());
    WriteTag(r, 257, folder.udfFidBlock + static_cast<std::uint32_t>((at + start) / kSector), size);
    if (stream.size() >= kHandOn) {
      const std::size_t whole = stream.size() / kSector * kSector;
      out.Append(stream.data(), whole);
      stream.erase(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(whole));
      at += whole;
    }
  };
  const Node& parent = folder.parent ? *folder.parent : folder;
  fid(parent, 0x0A, {});  // the parent folder
  for (const Node* child : UdfChildren(folder))
    fid(*child, child->directory ? 0x02 : 0x00, OstaCompressed(Decoded(child->Name())));
  stream.resize((stream.size() + kSector - 1) / kSector * kSector, 0);
  out.Append(stream);

  for (const Node* child : UdfChildren(folder)) {
    if (child->directory) continue;
    std::fill(block.begin(), block.end(), 0);
    WriteFileEntry(image, Record(block), *child);
    out.Append(block);
  }
}

}  // namespace isowriter
