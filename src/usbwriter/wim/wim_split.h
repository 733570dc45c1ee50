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

// What a file is, read from its header and resource table. Nothing (and a German reason in
// `error`) when it is no WIM or is damaged.
std::optional<WimKind> ProbeWim(const ReadAt& read, std::uint64_t fileSize, std::string& error);

struct PartPlan {
  std::string fileName;  // "install.swm", "install2.swm", ...
  std::uint64_t size = 0;
};

struct SplitPlan {
  std::vector<PartPlan> parts;
  // The split's own bookkeeping (which resources go into which part); opaque to callers.
  struct Detail;
  std::shared_ptr<const Detail> detail;
};

// Plans parts of at most `maxPartBytes` each (a single resource larger than that makes its
// part larger). `stem` names the parts ("install" gives install.swm, install2.swm, ...).
// `guid` is the set's new identity, written into every part. Part 1 holds every image's
// metadata and the boot image's reference; each part has its own table and a copy of the
// description; stored resources are copied as they are; no integrity table is carried over.
// A solid file is refused (it must be exported to a plain WIM first), as is a damaged one.
// Reads only the header and the resource table; the plan holds the table (56 bytes a resource).
std::optional<SplitPlan> PlanSplit(const ReadAt& read, std::uint64_t fileSize, std::uint64_t maxPartBytes,
                                   std::string_view stem, const std::array<std::uint8_t, 16>& guid,
                                   std::string& error);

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
