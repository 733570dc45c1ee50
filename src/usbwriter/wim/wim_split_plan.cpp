// Planning a split: which resources go into which part, and each part's size.
#include <algorithm>
#include <iterator>
#include <tuple>

#include "usbwriter/wim/wim_source.h"
#include "usbwriter/wim/wim_split.h"
#include "usbwriter/wim/wim_split_detail.h"

namespace usbwriter::wim {
namespace {

constexpr std::size_t kHeaderParts = 0xFFFF;  // the header counts parts in 16 bits
static_assert(kMaxParts <= kHeaderParts);

bool IsMetadata(const TableEntry& e) { return (e.resource.flags & resource_flag::kMetadata) != 0; }

// The boot index numbers the images, which are the first entries; the header's boot
// reference is a copy of that image's metadata resource header.
std::optional<std::size_t> FindBootEntry(const Header& header) {
  if (header.bootIndex == 0) return std::nullopt;
  return header.bootIndex - 1;
}

struct PartSpan {
  std::size_t first = 0;  // into the entries in their written order
  std::size_t count = 0;
  std::uint64_t resourceBytes = 0;
  std::uint64_t largest = 0;
};

// Cuts the resources, in their written order, into parts and hands each to `take`, in one
// pass. Every image's metadata stays in part 1; any other resource opens a new part when it
// does not fit, unless the part is still empty (then the resource makes it larger).
template <typename Take>
bool CutParts(const std::vector<TableEntry>& entries, std::uint64_t xmlBytes, std::uint64_t maxPartBytes,
              std::string& error, Take take) {
  PartSpan part;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::uint64_t size = entries[i].resource.storedSize;
    const bool fits = PartBytes(part.resourceBytes + size, part.count + 1, xmlBytes) <= maxPartBytes;
    if (!fits && part.count > 0 && !IsMetadata(entries[i])) {
      take(part);
      part = {part.first + part.count, 0, 0, 0};
    }
    ++part.count;
    part.resourceBytes += size;
    part.largest = std::max(part.largest, size);
    if (part.resourceBytes > kMaxStoredSize) {  // only overlapping resources add up to this much
      error = "Die Ressourcentabelle der WIM-Datei ist beschädigt (die Ressourcen überlappen).";
      return false;
    }
  }
  take(part);
  return true;
}

Oversize WhyLarger(const PartSpan& part, std::uint64_t size, std::uint64_t maxPartBytes) {
  if (size <= maxPartBytes) return Oversize::None;
  if (part.largest > maxPartBytes) return Oversize::Resource;
  if (part.resourceBytes > maxPartBytes) return Oversize::Metadata;
  return Oversize::Overhead;
}

}  // namespace

std::vector<TableEntry> WriteOrder(std::vector<TableEntry> entries) {
  // In place, without the temporary copy a stable sort would take: a big table stays one table.
  std::vector<TableEntry> metadata;
  std::copy_if(entries.begin(), entries.end(), std::back_inserter(metadata), IsMetadata);
  entries.erase(std::remove_if(entries.begin(), entries.end(), IsMetadata), entries.end());
  std::sort(entries.begin(), entries.end(), [](const TableEntry& a, const TableEntry& b) {
    return std::tie(a.resource.offset, a.resource.storedSize, a.resource.flags, a.hash, a.referenceCount) <
           std::tie(b.resource.offset, b.resource.storedSize, b.resource.flags, b.hash, b.referenceCount);
  });
  entries.insert(entries.begin(), metadata.begin(), metadata.end());
  return entries;
}

std::string PartFileName(std::string_view stem, std::size_t index) {
  return std::string(stem) + (index == 0 ? std::string() : std::to_string(index + 1)) + ".swm";
}

Header PartHeader(const SplitPlan::Detail& detail, std::size_t index) {
  const SplitPlan::Detail::Part& part = detail.parts[index];
  Header header = detail.source;
  header.flags |= header_flag::kSpanned;
  header.guid = detail.guid;
  header.partNumber = static_cast<std::uint16_t>(index + 1);
  header.totalParts = static_cast<std::uint16_t>(detail.parts.size());
  header.unused = {};
  header.integrity = {};  // the source's integrity table covers the source, not a part
  header.bootMetadata = {};
  header.bootIndex = 0;
  std::uint64_t offset = kHeaderBytes;
  for (std::size_t i = part.first; i < part.first + part.count; ++i) {
    if (index == 0 && detail.bootEntry == i) {
      header.bootMetadata = detail.entries[i].resource;
      header.bootMetadata.offset = offset;
      header.bootIndex = detail.source.bootIndex;
    }
    offset += detail.entries[i].resource.storedSize;
  }
  header.offsetTable.offset = offset;
  header.offsetTable.storedSize = header.offsetTable.originalSize = part.count * kTableEntryBytes;
  header.xmlData.offset = offset + header.offsetTable.storedSize;
  return header;
}

std::optional<WimFacts> ProbeWim(const ReadAt& read, std::uint64_t fileSize, std::string& error) {
  const std::optional<WimSource> source = ReadWimSource(read, fileSize, error);
  if (!source) return std::nullopt;
  return WimFacts{source->kind, source->header.imageCount};
}

std::optional<SplitPlan> PlanSplit(const ReadAt& read, std::uint64_t fileSize, std::uint64_t maxPartBytes,
                                   std::string_view stem, const std::array<std::uint8_t, 16>& guid,
                                   std::string& error, std::size_t maxParts) {
  std::optional<WimSource> source = ReadWimSource(read, fileSize, error);
  if (!source) return std::nullopt;
  if (source->kind == WimKind::Solid) {
    error = "Die WIM-Datei ist solide komprimiert (ESD oder LZMS) und lässt sich so nicht teilen; "
            "sie muss erst in eine gewöhnliche WIM-Datei exportiert werden.";
    return std::nullopt;
  }
  auto detail = std::make_shared<SplitPlan::Detail>();
  detail->source = source->header;
  detail->guid = guid;
  detail->entries = WriteOrder(std::move(source->entries));
  detail->bootEntry = FindBootEntry(detail->source);
  const std::uint64_t xmlBytes = detail->source.xmlData.storedSize;

  // The parts are counted first, so a split into too many is refused before any is planned.
  std::size_t count = 0;
  if (!CutParts(detail->entries, xmlBytes, maxPartBytes, error, [&count](const PartSpan&) { ++count; }))
    return std::nullopt;
  if (count > std::min(maxParts, kHeaderParts)) {
    error = "Die WIM-Datei ergäbe mit der Teilgröße von " + std::to_string(maxPartBytes) + " Bytes " +
            std::to_string(count) + " Teile; mehr als " + std::to_string(std::min(maxParts, kHeaderParts)) +
            " Teile werden nicht geschrieben.";
    if (xmlBytes > maxPartBytes / 2)
      error += " Jeder Teil trägt eine Kopie ihrer Beschreibung (XML, " + std::to_string(xmlBytes) + " Bytes).";
    return std::nullopt;
  }

  SplitPlan plan;
  plan.parts.reserve(count);
  detail->parts.reserve(count);
  CutParts(detail->entries, xmlBytes, maxPartBytes, error, [&](const PartSpan& part) {
    const std::uint64_t size = PartBytes(part.resourceBytes, part.count, xmlBytes);
    plan.parts.push_back({PartFileName(stem, detail->parts.size()), size, part.resourceBytes, part.largest,
                          WhyLarger(part, size, maxPartBytes)});
    detail->parts.push_back({part.first, part.count});
  });
  plan.detail = std::move(detail);
  return plan;
}

}  // namespace usbwriter::wim
