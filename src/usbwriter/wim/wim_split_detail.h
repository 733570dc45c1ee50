#pragma once
// The split's own bookkeeping behind SplitPlan: which resources go into which part, in the
// order they are written, and what every part's header takes from the source.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "usbwriter/wim/wim_format.h"
#include "usbwriter/wim/wim_split.h"

namespace usbwriter::wim {

struct SplitPlan::Detail {
  Header source;  // the source's header
  std::array<std::uint8_t, 16> guid{};
  // The source's resources in the order they are written: every image's metadata first (in
  // the table's order, which numbers the images), then the rest by their place in the source.
  std::vector<TableEntry> entries;
  struct Part {
    std::size_t first = 0;  // into entries
    std::size_t count = 0;
  };
  std::vector<Part> parts;
  // The boot image's metadata among entries (it is in part 1), where the source names one.
  std::optional<std::size_t> bootEntry;
};

// A part's layout: header, its resources one after another, its table, the description.
inline std::uint64_t PartBytes(std::uint64_t resourceBytes, std::size_t entryCount, std::uint64_t xmlBytes) {
  return kHeaderBytes + resourceBytes + entryCount * kTableEntryBytes + xmlBytes;
}

// The source's resources as a split writes them: every image's metadata first in the table's
// order, then the rest by their offset in the source, so the parts read the source front to back.
std::vector<TableEntry> WriteOrder(std::vector<TableEntry> entries);

// "install.swm" for the first part, "install2.swm", "install3.swm", ... for the others.
std::string PartFileName(std::string_view stem, std::size_t index);

// The header of part `index` as the plan writes it.
Header PartHeader(const SplitPlan::Detail& detail, std::size_t index);

}  // namespace usbwriter::wim
