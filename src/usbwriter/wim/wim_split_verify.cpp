// Checking a written split set against its source, through the set's own headers and
// tables: the same images and description, every resource once with its bytes unchanged.
#include <algorithm>
#include <tuple>
#include <vector>

#include "usbwriter/wim/wim_source.h"
#include "usbwriter/wim/wim_split.h"
#include "usbwriter/wim/wim_split_detail.h"

namespace usbwriter::wim {
namespace {

constexpr std::size_t kCompareBytes = 1 << 20;

struct Placed {
  TableEntry entry;
  std::size_t part = 0;  // 0-based
};

// Leaves out offset and part number, the two things a split changes. The tuple holds references
// into `e`, so it must not outlive the entry.
auto Key(const TableEntry& e) {
  return std::tie(e.hash, e.resource.storedSize, e.resource.originalSize, e.resource.flags, e.referenceCount);
}

bool SameResource(const TableEntry& a, const TableEntry& b) { return Key(a) == Key(b); }

std::string HashText(const TableEntry& e) {
  static const char* digits = "0123456789abcdef";
  std::string text;
  // Each byte gives two digits, high half first, so 0x3f becomes "3f"; eight bytes make 16 digits.
  for (std::size_t i = 0; i < 8; ++i) text += {digits[e.hash[i] >> 4], digits[e.hash[i] & 15]};
  return "Ressource " + text + "…";
}

std::string PartText(std::size_t index) { return "Teil " + std::to_string(index + 1); }

// Holds one verification's state. Run reads the source, then CheckPart tests each part's header
// and gathers its table into set_, and the later checks compare that collection with the source.
// It keeps references to the caller's lists and callbacks, which must outlive it, and set_ is not
// emptied, so each verification needs its own Checker.
class Checker {
 public:
  Checker(const std::vector<ReadAt>& parts, const std::vector<std::uint64_t>& sizes, const ReadAt& source,
          std::string& error)
      : parts_(parts), sizes_(sizes), source_(source), error_(error) {}

  bool Run(std::uint64_t sourceSize) {
    std::string reason;
    std::optional<WimSource> source = ReadWimSource(source_, sourceSize, reason);
    if (!source) return Fail("Die Quelle: " + reason);
    if (source->kind == WimKind::Solid) return Fail("Die Quelle ist solide komprimiert und kein Ausgang einer Teilung.");
    // Sizes and parts are matched by index, so lists of different length are refused before either
    // is indexed.
    if (parts_.empty() || parts_.size() != sizes_.size()) return Fail("Die geteilte WIM-Datei hat keine Teile.");
    // CheckPart compares every part with this header, so it must be set before the loop.
    source_header_ = source->header;
    set_.reserve(source->entries.size());
    for (std::size_t i = 0; i < parts_.size(); ++i)
      if (!CheckPart(i)) return false;
    // The checks run left to right, and the order matters: CheckImages needs the source's entries,
    // which are moved away for CheckResources at the end.
    return CheckImages(*source) && CheckBoot() && CheckResources(WriteOrder(std::move(source->entries)));
  }

 private:
  // Returns false so that a check can report and leave in one statement.
  bool Fail(std::string text) {
    error_ = std::move(text);
    return false;
  }

  // A failed read on either side counts as a difference. A size of 0 is equal without any read.
  bool Equal(const ReadAt& left, std::uint64_t leftOffset, const ReadAt& right, std::uint64_t rightOffset,
             std::uint64_t size) {
    // The buffers grow to the largest piece compared, at most 1 MiB.
    const std::size_t most = static_cast<std::size_t>(std::min<std::uint64_t>(size, kCompareBytes));
    if (a_.size() < most) {
      a_.resize(most);
      b_.resize(most);
    }
    // The first piece is the largest, so the buffers fit all the others: 2.5 MiB is compared as 1,
    // 1 and 0.5 MiB.
    for (std::uint64_t done = 0; done < size;) {
      const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(size - done, kCompareBytes));
      if (!left(leftOffset + done, a_.data(), n) || !right(rightOffset + done, b_.data(), n)) return false;
      // Only the first n bytes count; the rest of a buffer may be left over from an earlier piece.
      if (!std::equal(a_.begin(), a_.begin() + static_cast<std::ptrdiff_t>(n), b_.begin())) return false;
      done += n;
    }
    return true;
  }

  bool CheckPart(std::size_t index) {
    const std::string name = PartText(index);
    const std::uint64_t size = sizes_[index];
    Header header;
    std::string reason;
    // Once this passes, the description and the table are known to lie inside the part, so the
    // reads below stay within it.
    if (!ReadHeader(parts_[index], size, header, reason) || !CheckHeaderLayout(header, size, reason))
      return Fail(name + ": " + reason);
    const Header& source = source_header_;
    // The first part sets the identity that the others must share.
    if (index == 0) guid_ = header.guid;
    if ((header.flags & header_flag::kSpanned) == 0) return Fail(name + ": die Kennzeichnung als Teil fehlt.");
    if (header.guid != guid_) return Fail(name + ": die GUID weicht von der des ersten Teils ab.");
    // The parts must be passed in their order: at index 1 of three, the header has to say part 2
    // of 3.
    if (header.partNumber != index + 1 || header.totalParts != parts_.size())
      return Fail(name + ": der Kopf nennt Teil " + std::to_string(header.partNumber) + " von " +
                  std::to_string(header.totalParts) + ".");
    // The spanned flag is masked out on both sides because a part must carry it and the source
    // does not.
    if ((header.flags & ~header_flag::kSpanned) != (source.flags & ~header_flag::kSpanned) ||
        header.version != source.version || header.chunkSize != source.chunkSize ||
        header.imageCount != source.imageCount)
      return Fail(name + ": Version, Kennzeichen, Blockgröße oder Zahl der Abbilder weichen von der Quelle ab.");
    if (header.integrity != ResourceHeader{}) return Fail(name + ": der Kopf nennt eine Integritätstabelle.");
    const ResourceHeader& xml = header.xmlData;
    // The lengths are compared first, so one size serves for reading both copies.
    if (xml.storedSize != source.xmlData.storedSize || xml.originalSize != source.xmlData.originalSize ||
        xml.flags != source.xmlData.flags ||
        !Equal(parts_[index], xml.offset, source_, source.xmlData.offset, xml.storedSize))
      return Fail(name + ": die Beschreibung (XML) weicht von der Quelle ab.");

    std::vector<TableEntry> entries;
    if (!ReadTableEntries(parts_[index], header.offsetTable.offset, header.offsetTable.storedSize / kTableEntryBytes,
                          entries))
      return Fail(name + ": die Ressourcentabelle lässt sich nicht lesen.");
    for (const TableEntry& e : entries) {
      if (e.partNumber != index + 1) return Fail(name + ": die Tabelle nennt eine Ressource eines anderen Teils.");
      // CheckResources later reads these bytes by the offset in the table, so it must be inside
      // the part.
      if (!InsideFile(e.resource, size)) return Fail(name + ": eine Ressource liegt hinter dem Ende des Teils.");
      if (index != 0 && (e.resource.flags & resource_flag::kMetadata) != 0)
        return Fail(name + ": Metadaten eines Abbilds liegen nicht im ersten Teil.");
      // Parts are checked in ascending order, so set_ ends up in part order and, within a part, in
      // table order. CheckBoot and CheckImages count on that.
      set_.push_back({e, index});
    }
    if (index == 0) first_header_ = header;
    return true;
  }

  // The boot index names the same image as in the source, and part 1's boot reference is
  // that image's metadata as part 1's table lists it.
  bool CheckBoot() {
    const Header& header = first_header_;
    // Stays empty when the boot index is 0, as the count starts at 1 and never matches it; the
    // boot reference must then be empty too. With index 2, the second metadata entry of part 1 is
    // expected.
    ResourceHeader expected;
    std::uint32_t images = 0;
    for (const Placed& p : set_)
      if (p.part == 0 && (p.entry.resource.flags & resource_flag::kMetadata) != 0 && ++images == header.bootIndex)
        expected = p.entry.resource;
    if (header.bootIndex != source_header_.bootIndex || header.bootMetadata != expected)
      return Fail(PartText(0) + ": das Startabbild weicht von dem der Quelle ab.");
    return true;
  }

  // The images are numbered by the order of their metadata, so part 1 keeps that order.
  bool CheckImages(const WimSource& source) {
    // Points into `source.entries`, which stays unchanged during this call.
    std::vector<const TableEntry*> images;
    for (const TableEntry& e : source.entries)
      if ((e.resource.flags & resource_flag::kMetadata) != 0) images.push_back(&e);
    std::size_t next = 0;
    for (const Placed& p : set_) {
      if ((p.entry.resource.flags & resource_flag::kMetadata) == 0) continue;
      // The first half catches an image too many in the set; one too few shows after the loop.
      if (next >= images.size() || !SameResource(*images[next], p.entry))
        return Fail("Die Metadaten von Abbild " + std::to_string(next + 1) + " weichen von der Quelle ab.");
      ++next;
    }
    if (next != images.size()) return Fail("Der geteilten WIM-Datei fehlen Abbilder der Quelle.");
    return true;
  }

  // `source` in the order the split writes. Both sides are walked sorted by resource, equal
  // resources in their written order, through index lists (no sorted copies of the tables).
  bool CheckResources(std::vector<TableEntry> source) {
    const std::vector<std::uint32_t> s = SortedOrder(source, [](const TableEntry& e) -> const TableEntry& { return e; });
    const std::vector<std::uint32_t> t = SortedOrder(set_, [](const Placed& p) -> const TableEntry& { return p.entry; });
    auto less = [](const TableEntry& a, const TableEntry& b) { return Key(a) < Key(b); };
    std::size_t i = 0, k = 0;
    // A merge walk in which every resource must find a partner. With A, A, B in the source and A,
    // B in the set, the first A pairs up, then A sorts before B and is reported missing.
    while (i < s.size() || k < t.size()) {
      // Null means this side is used up. The loop condition rules out both being null, so each
      // branch below can use the side it reports.
      const TableEntry* want = i < s.size() ? &source[s[i]] : nullptr;
      const Placed* have = k < t.size() ? &set_[t[k]] : nullptr;
      if (!have || (want && less(*want, have->entry)))
        return Fail("Der geteilten WIM-Datei fehlt die " + HashText(*want) + " der Quelle.");
      if (!want || less(have->entry, *want))
        return Fail(PartText(have->part) + ": die " + HashText(have->entry) +
                    " gibt es in der Quelle nicht (oder nicht so oft).");
      // Neither key is less than the other here, so the stored sizes agree and one length serves
      // both reads.
      const ResourceHeader& here = have->entry.resource;
      if (!Equal(parts_[have->part], here.offset, source_, want->resource.offset, here.storedSize))
        return Fail(PartText(have->part) + ": die Bytes der " + HashText(have->entry) + " weichen von der Quelle ab.");
      ++i;
      ++k;
    }
    return true;
  }

  template <typename T, typename Entry>
  static std::vector<std::uint32_t> SortedOrder(const std::vector<T>& items, Entry entry) {
    std::vector<std::uint32_t> order(items.size());
    for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
    // The index breaks ties, which gives equal resources a fixed order without a stable sort. Two
    // entries with the same key are thus paired first with first and second with second.
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
      return std::make_tuple(Key(entry(items[a])), a) < std::make_tuple(Key(entry(items[b])), b);
    });
    return order;
  }

  const std::vector<ReadAt>& parts_;
  const std::vector<std::uint64_t>& sizes_;
  const ReadAt& source_;
  std::string& error_;
  std::vector<std::uint8_t> a_, b_;
  Header source_header_;
  Header first_header_;
  std::array<std::uint8_t, 16> guid_{};
  // Every part's table entries with the part they came from, filled by CheckPart.
  std::vector<Placed> set_;
};

}  // namespace

// A fresh Checker for each call starts with an empty collection; `error` is written only when a
// check fails.
bool VerifySplitSet(const std::vector<ReadAt>& parts, const std::vector<std::uint64_t>& partSizes,
                    const ReadAt& source, std::uint64_t sourceSize, std::string& error) {
  return Checker(parts, partSizes, source, error).Run(sourceSize);
}

}  // namespace usbwriter::wim
