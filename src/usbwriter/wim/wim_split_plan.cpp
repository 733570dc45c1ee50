// Planning a split: which resources go into which part, and each part's size.
#include <algorithm>
#include <iterator>
#include <tuple>

#include "usbwriter/wim/wim_source.h"
#include "usbwriter/wim/wim_split.h"
#include "usbwriter/wim/wim_split_detail.h"

namespace usbwriter::wim {
namespace {

constexpr std::size_t kMaxParts = 0xFFFF;  // the header counts parts in 16 bits

bool IsMetadata(const TableEntry& e) { return (e.resource.flags & resource_flag::kMetadata) != 0; }

// The boot index numbers the images, which are the first entries; the header's boot
// reference is a copy of that image's metadata resource header.
std::optional<std::size_t> FindBootEntry(const Header& header) {
  if (header.bootIndex == 0) return std::nullopt;
  return header.bootIndex - 1;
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

std::optional<WimKind> ProbeWim(const ReadAt& read, std::uint64_t fileSize, std::string& error) {
  const std::optional<WimSource> source = ReadWimSource(read, fileSize, error);
  if (!source) return std::nullopt;
  return source->kind;
}

std::optional<SplitPlan> PlanSplit(const ReadAt& read, std::uint64_t fileSize, std::uint64_t maxPartBytes,
                                   std::string_view stem, const std::array<std::uint8_t, 16>& guid,
                                   std::string& error) {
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
  const auto& entries = detail->entries;
  SplitPlan plan;
  SplitPlan::Detail::Part part;
  std::uint64_t resourceBytes = 0;
  auto close = [&] {
    plan.parts.push_back({PartFileName(stem, detail->parts.size()), PartBytes(resourceBytes, part.count, xmlBytes)});
    detail->parts.push_back(part);
    part = {part.first + part.count, 0};
    resourceBytes = 0;
  };
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::uint64_t size = entries[i].resource.storedSize;
    // Every image's metadata stays in part 1; any other resource opens a new part when it
    // does not fit, unless the part is still empty (then the resource makes it larger).
    const bool fits = PartBytes(resourceBytes + size, part.count + 1, xmlBytes) <= maxPartBytes;
    if (!fits && part.count > 0 && !IsMetadata(entries[i])) close();
    ++part.count;
    resourceBytes += size;
    if (resourceBytes > kMaxStoredSize) {  // only overlapping resources add up to this much
      error = "Die Ressourcentabelle der WIM-Datei ist beschädigt (die Ressourcen überlappen).";
      return std::nullopt;
    }
  }
  close();
  if (plan.parts.size() > kMaxParts) {
    error = "Die WIM-Datei ergäbe mit dieser Teilgröße mehr als 65535 Teile.";
    return std::nullopt;
  }
  plan.detail = std::move(detail);
  return plan;
}

}  // namespace usbwriter::wim
