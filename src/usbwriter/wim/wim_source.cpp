/*
 * Turns the raw bytes of a WIM file into a header and a resource table that later steps can use
 * without checking offsets again. ReadWimSource reads the header, has its layout checked, and only
 * then reads the table, because the table's place and length come from that header. Free entries
 * are dropped before anything is counted. A solid file leaves early with its entries unchecked; a
 * plain one has each entry and the image and boot numbers checked. The first failure ends the work
 * with its reason in `error`.
 */
#include "usbwriter/wim/wim_source.h"

#include <algorithm>
#include <array>

namespace usbwriter::wim {
namespace {

// One sign is enough: the version, the LZMS flag, or a single entry with the solid flag.
bool IsSolid(const Header& header, const std::vector<TableEntry>& entries) {
  if (header.version == kSolidVersion || (header.flags & header_flag::kCompressLzms) != 0) return true;
  return std::any_of(entries.begin(), entries.end(),
                     [](const TableEntry& e) { return (e.resource.flags & resource_flag::kSolid) != 0; });
}

}  // namespace

bool InsideFile(const ResourceHeader& resource, std::uint64_t fileSize) {
  if (resource.storedSize == 0) return true;  // an empty resource has no bytes to lie anywhere
  // The offset is compared first, so the subtraction cannot wrap; adding offset and size could
  // overflow on damaged input. In a file of 1000 bytes, a resource at 900 fits with 100 bytes but
  // not with 101.
  return resource.offset >= kHeaderBytes && resource.offset <= fileSize &&
         resource.storedSize <= fileSize - resource.offset;
}

bool ReadHeader(const ReadAt& read, std::uint64_t fileSize, Header& header, std::string& error) {
  if (fileSize < kHeaderBytes) {
    error = "Die Datei ist zu kurz für eine WIM-Datei.";
    return false;
  }
  std::array<std::uint8_t, kHeaderBytes> bytes{};
  if (!read(0, bytes.data(), bytes.size())) {
    error = "Der Kopf der WIM-Datei lässt sich nicht lesen.";
    return false;
  }
  header = ParseHeader(bytes);
  return true;
}

// The first test that fails sets the reason, and `error` stays untouched on success. An empty
// table passes here; ReadWimSource refuses it later.
bool CheckHeaderLayout(const Header& header, std::uint64_t fileSize, std::string& error) {
  if (header.tag != kWimTag) {
    error = "Die Datei ist keine WIM-Datei (die Kennung MSWIM fehlt).";
  } else if (header.headerSize != kHeaderBytes) {
    error = "Der Kopf der WIM-Datei ist beschädigt (seine Länge ist " + std::to_string(header.headerSize) +
            " statt 208 Bytes).";
  } else if ((header.offsetTable.flags & resource_flag::kCompressed) != 0) {
    error = "Die Ressourcentabelle der WIM-Datei ist komprimiert; solche Dateien werden nicht unterstützt.";
  } else if (!InsideFile(header.offsetTable, fileSize) || header.offsetTable.storedSize % kTableEntryBytes != 0) {
    error = "Die Ressourcentabelle der WIM-Datei ist beschädigt oder liegt hinter dem Ende der Datei.";
  } else if (header.offsetTable.storedSize > kMaxTableBytes) {
    error = "Die Ressourcentabelle der WIM-Datei ist größer als 32 MB.";
  } else if (header.xmlData.storedSize == 0 || !InsideFile(header.xmlData, fileSize)) {
    error = "Die Beschreibung (XML) der WIM-Datei fehlt oder liegt hinter dem Ende der Datei.";
  } else {
    return true;
  }
  return false;
}

// Appends to `entries`, which keeps the chunks already read when a later one fails. The whole
// count is reserved up front, so callers must have bounded it first, as CheckHeaderLayout does.
bool ReadTableEntries(const ReadAt& read, std::uint64_t offset, std::uint64_t count, std::vector<TableEntry>& entries) {
  constexpr std::uint64_t kChunkEntries = 1024;
  std::vector<std::uint8_t> chunk(kChunkEntries * kTableEntryBytes);
  entries.reserve(entries.size() + static_cast<std::size_t>(count));
  for (std::uint64_t done = 0; done < count;) {
    // The last chunk takes what is left: 2500 entries are read as 1024, 1024 and 452.
    const std::uint64_t n = std::min(kChunkEntries, count - done);
    if (!read(offset + done * kTableEntryBytes, chunk.data(), static_cast<std::size_t>(n * kTableEntryBytes)))
      return false;
    for (std::uint64_t i = 0; i < n; ++i)
      entries.push_back(ParseTableEntry(std::span<const std::uint8_t, kTableEntryBytes>(
          chunk.data() + i * kTableEntryBytes, kTableEntryBytes)));
    done += n;
  }
  return true;
}

std::optional<WimSource> ReadWimSource(const ReadAt& read, std::uint64_t fileSize, std::string& error) {
  WimSource source;
  if (!ReadHeader(read, fileSize, source.header, error)) return std::nullopt;
  const Header& header = source.header;
  if (!CheckHeaderLayout(header, fileSize, error)) return std::nullopt;
  // Either sign of a split set is enough to refuse, the flag or part numbers other than 1 of 1.
  if ((header.flags & header_flag::kSpanned) != 0 || header.partNumber != 1 || header.totalParts != 1) {
    error = "Die WIM-Datei ist bereits Teil einer geteilten WIM-Datei (Teil " + std::to_string(header.partNumber) +
            " von " + std::to_string(header.totalParts) + ").";
    return std::nullopt;
  }
  std::vector<TableEntry>& entries = source.entries;
  // The division leaves no remainder, since CheckHeaderLayout accepts only whole entries.
  if (!ReadTableEntries(read, header.offsetTable.offset, header.offsetTable.storedSize / kTableEntryBytes, entries)) {
    error = "Die Ressourcentabelle der WIM-Datei lässt sich nicht lesen.";
    return std::nullopt;
  }
  // remove_if keeps the order of the remaining entries, which matters because the order of the
  // metadata entries numbers the images. A table of nothing but free entries ends up empty and is
  // refused below.
  entries.erase(std::remove_if(entries.begin(), entries.end(),
                               [](const TableEntry& e) { return (e.resource.flags & resource_flag::kFree) != 0; }),
                entries.end());
  if (entries.empty()) {
    error = "Die WIM-Datei enthält keine Ressourcen (ihre Ressourcentabelle ist leer).";
    return std::nullopt;
  }
  if (header.imageCount == 0) {
    error = "Die WIM-Datei enthält kein Abbild (ihr Kopf nennt 0 Abbilder).";
    return std::nullopt;
  }
  // This has to come before the loop, which would measure offsets inside solid blocks against the
  // file.
  if (IsSolid(header, source.entries)) {
    source.kind = WimKind::Solid;
    return source;
  }
  std::uint64_t images = 0;
  for (std::size_t i = 0; i < source.entries.size(); ++i) {
    const ResourceHeader& r = source.entries[i].resource;
    if (!InsideFile(r, fileSize) || (r.flags & resource_flag::kSpanned) != 0) {
      error = "Die Ressource " + std::to_string(i + 1) +
              " der WIM-Datei ist beschädigt oder liegt hinter dem Ende der Datei.";
      return std::nullopt;
    }
    if ((r.flags & resource_flag::kMetadata) != 0) ++images;
  }
  if (images != header.imageCount) {
    error = "Die WIM-Datei nennt " + std::to_string(header.imageCount) + " Abbilder, enthält aber " +
            std::to_string(images) + ".";
    return std::nullopt;
  }
  // Images count from 1 and 0 names none, so with 3 images an index of 3 passes and 4 fails. The
  // planner relies on this when it takes bootIndex - 1 as a position among the metadata entries.
  if (header.bootIndex > images) {
    error = "Die WIM-Datei nennt Abbild " + std::to_string(header.bootIndex) + " als Startabbild, enthält aber nur " +
            std::to_string(images) + ".";
    return std::nullopt;
  }
  return source;
}

}  // namespace usbwriter::wim
