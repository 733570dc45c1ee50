#pragma once
// Splits a WIM file into parts that each stay below a size, the way Windows Setup reads a
// split set ("install.swm", "install2.swm", ...), and checks a written set against its
// source. Pure logic: bytes come in and go out through callbacks, so the stick writer can
// plan the parts' sizes before it lays out the file system and then stream each part.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace usbwriter::wim {

// Reads exactly `size` bytes at `offset` of a file into `buffer`; false on failure.
using ReadAt = std::function<bool(std::uint64_t offset, void* buffer, std::size_t size)>;
// Takes the next bytes of the part being written, in order; false stops the writing.
using WriteOut = std::function<bool(const void* data, std::size_t size)>;

enum class WimKind {
  Plain,  // every resource on its own: can be split as it is
  Solid,  // an ESD or a WIM with solid resources: must be exported to a plain WIM first
};

struct WimFacts {
  WimKind kind = WimKind::Plain;
  std::uint32_t images = 0;  // as the header counts them; at least 1
};

// What a file is, read from its header and resource table. Nothing (and a German reason in
// `error`) when it is no WIM, is damaged, or holds no image or no resource.
std::optional<WimFacts> ProbeWim(const ReadAt& read, std::uint64_t fileSize, std::string& error);

// The most parts a split makes. A split set is there to carry an installation image past
// FAT32's 4 GiB: at the default part size of 4000 MiB a real image (a few GB, rarely more
// than 10) takes two or three parts, and even at 16 MiB a 10 GB image stays below 1000.
// More parts only come of a part size no one means, or of a description (every part carries
// a copy) or image metadata that leave next to no room in a part: thousands of files in the
// stick's sources folder, each with its own copy of the description, that no setup needs.
inline constexpr std::size_t kMaxParts = 1000;

// Why a part is larger than the part size; a part within it has no reason.
enum class Oversize {
  None,
  Resource,  // it holds a single resource that is larger than the part size
  Metadata,  // part 1: every image's metadata belongs in it, and together they are larger
  Overhead,  // its own header, table and copy of the description take it over the part size
};

struct PartPlan {
  std::string fileName;  // "install.swm", "install2.swm", ...
  std::uint64_t size = 0;
  std::uint64_t resourceBytes = 0;    // of its resources; the rest is header, table, description
  std::uint64_t largestResource = 0;  // the largest resource it holds
  Oversize oversize = Oversize::None;
};

struct SplitPlan {
  std::vector<PartPlan> parts;
  // The split's own bookkeeping (which resources go into which part); opaque to callers.
  struct Detail;
  std::shared_ptr<const Detail> detail;
};

// Plans parts of at most `maxPartBytes` each (a single resource larger than that makes its
// part larger, and so do every image's metadata together in part 1, or a description that
// leaves no room beside it; each such part says why). `stem` names the parts ("install"
// gives install.swm, install2.swm, ...). `guid` is the set's new identity, written into every part. Part 1 holds every image's
// metadata and the boot image's reference; each part has its own table and a copy of the
// description; stored resources are copied as they are; no integrity table is carried over.
// A solid file is refused (it must be exported to a plain WIM first), as is a damaged one
// and a split into more than `maxParts` parts: that is counted before any part is planned,
// in time linear in the resources. Reads only the header and the resource table; the plan
// holds the table (56 bytes a resource).
std::optional<SplitPlan> PlanSplit(const ReadAt& read, std::uint64_t fileSize, std::uint64_t maxPartBytes,
                                   std::string_view stem, const std::array<std::uint8_t, 16>& guid,
                                   std::string& error, std::size_t maxParts = kMaxParts);

// Streams part `index` (0-based) of the plan: exactly parts[index].size bytes to `out`, in
// pieces of at most 1 MiB, reading the source front to back.
bool WritePart(const SplitPlan& plan, std::size_t index, const ReadAt& read, const WriteOut& out,
               std::string& error);

// Checks a written split set against its source: same images, every resource of the
// source present once in the set with the same hash and bytes. The first difference, in
// German, in `error`.
bool VerifySplitSet(const std::vector<ReadAt>& parts, const std::vector<std::uint64_t>& partSizes,
                    const ReadAt& source, std::uint64_t sourceSize, std::string& error);

}  // namespace usbwriter::wim
