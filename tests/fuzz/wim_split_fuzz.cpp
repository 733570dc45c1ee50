// Any bytes as a WIM file: probing and planning a split read nothing outside the file, agree
// with each other, refuse a file without an image or a resource, and refuse a plain file only
// for too many parts; a planned split writes parts of the planned sizes, each saying truly
// whether and why it is larger than the part size, that the set's check accepts against the
// same file.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "usbwriter/wim/wim_format.h"
#include "usbwriter/wim/wim_split.h"

namespace {

using namespace usbwriter::wim;

ReadAt ReaderOf(const std::string& file) {
  return [&file](std::uint64_t offset, void* buffer, std::size_t size) {
    fuzz::Check(offset <= file.size() && size <= file.size() - offset, "a read outside the file");
    std::memcpy(buffer, file.data() + offset, size);
    return true;
  };
}

const std::uint8_t* At(const std::string& bytes, std::uint64_t offset) {
  return reinterpret_cast<const std::uint8_t*>(bytes.data()) + offset;
}

// What a written part's own table says: its resources' bytes together and the largest.
void CheckPartAgainstItsPlan(const std::string& part, const PartPlan& plan, std::size_t index, std::uint64_t limit) {
  fuzz::Check(part.size() == plan.size, "a part has its planned size");
  const Header header = ParseHeader(std::span<const std::uint8_t, kHeaderBytes>(At(part, 0), kHeaderBytes));
  const std::uint64_t entries = header.offsetTable.storedSize / kTableEntryBytes;
  fuzz::Check(entries > 0, "a part without a resource");
  std::uint64_t bytes = 0, largest = 0;
  for (std::uint64_t i = 0; i < entries; ++i) {
    const TableEntry e = ParseTableEntry(std::span<const std::uint8_t, kTableEntryBytes>(
        At(part, header.offsetTable.offset + i * kTableEntryBytes), kTableEntryBytes));
    bytes += e.resource.storedSize;
    largest = std::max(largest, e.resource.storedSize);
  }
  fuzz::Check(plan.resourceBytes == bytes && plan.largestResource == largest, "a part's resources are not as planned");
  fuzz::Check((plan.oversize != Oversize::None) == (plan.size > limit), "a part larger than the limit without a reason");
  switch (plan.oversize) {
    case Oversize::None: break;
    case Oversize::Resource: fuzz::Check(largest > limit, "a single resource blamed that fits"); break;
    case Oversize::Metadata:
      fuzz::Check(index == 0 && largest <= limit && bytes > limit, "the metadata blamed wrongly");
      break;
    case Oversize::Overhead:
      fuzz::Check(largest <= limit && bytes <= limit, "the part's own bytes blamed for its resources");
      break;
  }
}

// A well-formed file assembled from the input, so that planning, writing and the set's check
// are reached at once: the first byte sizes the description (10 bytes to 4 KiB, so it can
// take a part over the part size), the second chooses the boot image, then every two bytes
// are a resource: up to 1023 bytes, metadata, compressed or free by the second byte's high
// bits. The header counts the metadata as images, so no image and no resource come too.
std::string Assembled(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return {};
  const std::uint64_t xmlBytes = 10 + std::uint64_t{data[0]} * 16;
  std::vector<TableEntry> entries;
  std::string file(kHeaderBytes, '\0');
  Header h;
  for (std::size_t at = 2; at + 1 < size && entries.size() < 16; at += 2) {
    const std::uint8_t a = data[at], b = data[at + 1];
    TableEntry e;
    const std::uint64_t bytes = a | (std::uint64_t{b} & 3) << 8;
    const std::uint8_t flags = ((b & 0x10) ? resource_flag::kMetadata : 0) |
                               ((b & 0x20) ? resource_flag::kCompressed : 0) | ((b & 0x40) ? resource_flag::kFree : 0);
    e.resource = {bytes, flags, file.size(), (flags & resource_flag::kCompressed) ? bytes * 2 : bytes};
    e.partNumber = 1;
    e.referenceCount = 1 + (b >> 7);
    for (std::size_t k = 0; k < 4; ++k) e.hash[k] = static_cast<std::uint8_t>(entries.size() >> (8 * k));
    e.hash[4] = a;
    if ((flags & resource_flag::kMetadata) && !(flags & resource_flag::kFree)) ++h.imageCount;
    file.append(bytes, static_cast<char>(a ^ b));
    entries.push_back(e);
  }
  h.tag = kWimTag;
  h.headerSize = kHeaderBytes;
  h.version = 0x10D00;
  h.chunkSize = 32768;
  h.partNumber = h.totalParts = 1;
  h.bootIndex = data[1] % (h.imageCount + 1);
  h.offsetTable = {entries.size() * kTableEntryBytes, 0, file.size(), entries.size() * kTableEntryBytes};
  for (const TableEntry& e : entries) {
    std::uint8_t bytes[kTableEntryBytes];
    RecordTableEntry(e, bytes);
    file.append(reinterpret_cast<const char*>(bytes), sizeof bytes);
  }
  h.xmlData = {xmlBytes, 0, file.size(), xmlBytes};
  file += std::string("\xFF\xFE<\0W\0I\0M\0>\0", 10);
  file.resize(file.size() + xmlBytes - 10, '\0');
  std::uint8_t header[kHeaderBytes];
  RecordHeader(h, header);
  file.replace(0, kHeaderBytes, reinterpret_cast<const char*>(header), kHeaderBytes);
  return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A third of the inputs are the file as they stand, a third get a valid tag and header
  // length, so the fuzzer spends its time on the header's fields and the table rather than on
  // the first twelve bytes, and a third are assembled into a well-formed file.
  std::string file(reinterpret_cast<const char*>(data), size);
  if (size > 0 && data[0] % 3 == 2) file = Assembled(data + 1, size - 1);
  else if (size >= 12 && data[0] % 3 == 0) file.replace(0, 12, std::string("MSWIM\0\0\0\xD0\0\0\0", 12));
  // The last byte chooses the part size (down to one byte, so every resource gets a part of
  // its own and a description or metadata take a part over it) and, with bit 2, a small
  // number of parts allowed, so a split into too many is reached.
  const std::uint8_t choice = size > 0 ? data[size - 1] : 0;
  constexpr std::uint64_t kLimits[] = {1, 300, 1000, 4096};
  const std::uint64_t limit = kLimits[choice & 3];
  const std::size_t maxParts = (choice & 4) ? 1 + (choice >> 3) % 8 : kMaxParts;

  std::string probeError, planError;
  const auto facts = ProbeWim(ReaderOf(file), file.size(), probeError);
  const auto plan = PlanSplit(ReaderOf(file), file.size(), limit, "install", {}, planError, maxParts);
  fuzz::Check(facts.has_value() == probeError.empty(), "a probe answers or gives a reason");
  if (!facts) {
    fuzz::Check(!plan && probeError == planError, "probe and plan give the same reason");
    return 0;
  }
  fuzz::Check(facts->images > 0, "a file without an image passes");
  if (facts->kind == WimKind::Solid) {
    fuzz::Check(!plan, "a solid file is planned");
    return 0;
  }
  if (!plan) {
    // Refused only for too many parts: allowed as many as a header counts, it has more.
    std::string error;
    const auto all = PlanSplit(ReaderOf(file), file.size(), limit, "install", {}, error, 0xFFFF);
    fuzz::Check(all && all->parts.size() > maxParts, "a plain file refused though its parts are allowed");
    fuzz::Check(planError.find(std::to_string(all->parts.size()) + " Teile") != std::string::npos,
                "the refusal does not name the number of parts");
    return 0;
  }

  fuzz::Check(!plan->parts.empty() && plan->parts.size() <= maxParts, "a plan has parts, no more than allowed");
  std::vector<std::string> parts;
  for (std::size_t i = 0; i < plan->parts.size(); ++i) {
    std::string part, error;
    const WriteOut out = [&part](const void* bytes, std::size_t n) {
      part.append(static_cast<const char*>(bytes), n);
      return true;
    };
    fuzz::Check(WritePart(*plan, i, ReaderOf(file), out, error), "a planned part is written");
    CheckPartAgainstItsPlan(part, plan->parts[i], i, limit);
    parts.push_back(std::move(part));
  }
  std::vector<ReadAt> readers;
  std::vector<std::uint64_t> sizes;
  for (const auto& p : parts) {
    readers.push_back(ReaderOf(p));
    sizes.push_back(p.size());
  }
  std::string error;
  fuzz::Check(VerifySplitSet(readers, sizes, ReaderOf(file), file.size(), error), "a written set passes its check");
  return 0;
}
