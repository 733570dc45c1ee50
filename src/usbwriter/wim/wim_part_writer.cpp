// Streaming one part of a planned split: header, resources copied as they are stored,
// the part's own table and the source's description.
#include <algorithm>
#include <vector>

#include "usbwriter/wim/wim_split.h"
#include "usbwriter/wim/wim_split_detail.h"

namespace usbwriter::wim {
namespace {

constexpr std::size_t kCopyBytes = 1 << 20;
constexpr std::size_t kTableChunkEntries = 4096;

class PartOutput {
 public:
  // `largest` is the most bytes copied in one go: a buffer no larger than it and 1 MiB.
  PartOutput(const ReadAt& read, const WriteOut& out, std::string& error, std::uint64_t largest)
      : read_(read), out_(out), error_(error),
        buffer_(static_cast<std::size_t>(std::clamp<std::uint64_t>(largest, 1, kCopyBytes))) {}

  bool Write(const void* data, std::size_t size) {
    if (size == 0) return true;
    if (!out_(data, size)) return Fail("Der Teil lässt sich nicht schreiben.");
    written_ += size;
    return true;
  }

  // Copies `size` bytes of the source from `offset` in bounded pieces.
  bool Copy(std::uint64_t offset, std::uint64_t size) {
    while (size > 0) {
      const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(size, buffer_.size()));
      if (!read_(offset, buffer_.data(), n)) return Fail("Die WIM-Datei lässt sich nicht lesen.");
      if (!Write(buffer_.data(), n)) return false;
      offset += n;
      size -= n;
    }
    return true;
  }

  bool Fail(const char* text) {
    error_ = text;
    return false;
  }

  std::uint64_t written() const { return written_; }

 private:
  const ReadAt& read_;
  const WriteOut& out_;
  std::string& error_;
  std::vector<std::uint8_t> buffer_;
  std::uint64_t written_ = 0;
};

}  // namespace

bool WritePart(const SplitPlan& plan, std::size_t index, const ReadAt& read, const WriteOut& out,
               std::string& error) {
  if (!plan.detail || index >= plan.detail->parts.size() || index >= plan.parts.size()) {
    error = "Diesen Teil gibt es im Plan nicht.";
    return false;
  }
  const SplitPlan::Detail& detail = *plan.detail;
  const SplitPlan::Detail::Part& part = detail.parts[index];
  const Header header = PartHeader(detail, index);
  PartOutput output(read, out, error, std::max(plan.parts[index].largestResource, detail.source.xmlData.storedSize));

  std::array<std::uint8_t, kHeaderBytes> headerBytes{};
  RecordHeader(header, headerBytes);
  if (!output.Write(headerBytes.data(), headerBytes.size())) return false;
  for (std::size_t i = part.first; i < part.first + part.count; ++i) {
    const ResourceHeader& r = detail.entries[i].resource;
    if (!output.Copy(r.offset, r.storedSize)) return false;
  }

  // The table again in the same order, each entry pointing at its place in this part.
  std::vector<std::uint8_t> table(std::min(kTableChunkEntries, part.count) * kTableEntryBytes);
  std::uint64_t offset = kHeaderBytes;
  for (std::size_t done = 0; done < part.count;) {
    const std::size_t n = std::min(kTableChunkEntries, part.count - done);
    for (std::size_t k = 0; k < n; ++k) {
      TableEntry entry = detail.entries[part.first + done + k];
      entry.resource.offset = offset;
      entry.partNumber = header.partNumber;
      offset += entry.resource.storedSize;
      RecordTableEntry(entry, std::span<std::uint8_t, kTableEntryBytes>(table.data() + k * kTableEntryBytes,
                                                                         kTableEntryBytes));
    }
    if (!output.Write(table.data(), n * kTableEntryBytes)) return false;
    done += n;
  }

  if (!output.Copy(detail.source.xmlData.offset, detail.source.xmlData.storedSize)) return false;
  if (output.written() != plan.parts[index].size) return output.Fail("Der Teil hat nicht die geplante Größe.");
  return true;
}

}  // namespace usbwriter::wim
