// Reads the written stick back (on Windows past the cache): every block the writer wrote is
// compared with the digest it kept, once; the partition table, the boot sector, each folder's
// entries and each file's cluster chain are walked as a reader of the file system finds them;
// a split set is checked against its source through its own headers and tables.
#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <new>

#include "usbwriter/aligned_buffer.h"
#include "usbwriter/stick.h"
#include "writer_common/bytes.h"

namespace usbwriter {
namespace {

using writer::ReadLe16;
using writer::ReadLe32;
using writer::ReadLe64;

// Throws rather than returning, so the first mismatch ends the whole verification. Code after a
// failed check may take the condition as met.
[[noreturn]] void Fail(const std::string& what) { throw WriterError("", "Prüfung fehlgeschlagen: " + what); }

// A contiguous stretch of the disk. Chain() joins neighbouring clusters into one Run, so the
// number of runs tells how fragmented a file is.
struct Run {
  std::uint64_t offset;  // on the disk
  std::uint64_t bytes;
};

// The stick as the read-back reads it: the first read of a written block compares the block
// with its digest, and a few blocks stay in memory for the walk's small reads. What was never
// written (a chain gone astray) is read as it is.
class CheckedDisk {
 public:
  // `done` is held by reference, so progress goes on from whatever the caller has already counted.
  // `written` is held by reference too and its block list must not change meanwhile: checked_ and
  // order_ are sized here, once.
  CheckedDisk(Disk& disk, const WrittenBlocks& written, std::function<std::string(const FatNode&)> nodeText,
              ProgressSink& progress, std::uint64_t& done, std::uint64_t total)
      : disk_(disk), written_(written), nodeText_(std::move(nodeText)), progress_(progress), done_(done),
        total_(total), checked_(written.Blocks().size(), false) {
    const auto& blocks = written.Blocks();
    // Indices are sorted instead of the blocks, because checked_ and the kept slots name a block
    // by its place in Blocks(). Read() needs the order by offset for its binary search,
    // CheckRest() to find neighbours.
    order_.resize(blocks.size());
    for (std::size_t i = 0; i < blocks.size(); ++i) order_[i] = i;
    std::sort(order_.begin(), order_.end(), [&](std::size_t a, std::size_t b) { return blocks[a].offset < blocks[b].offset; });
    for (const WrittenBlock& block : blocks) largest_ = std::max<std::size_t>(largest_, block.bytes);
  }

  // Any whole sectors into an aligned buffer.
  void Read(std::uint64_t offset, std::uint8_t* into, std::size_t size) {
    // Each turn serves one piece, ending at a block's end or at the next block's start, so a
    // request may span several blocks and the gaps between them.
    const auto& blocks = written_.Blocks();
    while (size > 0) {
      // The last block that starts at or before `offset`.
      auto after = std::upper_bound(order_.begin(), order_.end(), offset,
                                    [&](std::uint64_t at, std::size_t i) { return at < blocks[i].offset; });
      // With blocks at 0 (1024 bytes) and 4096, offset 512 finds `after` at the block at 4096 and
      // lies inside the one before it; offset 2048 finds the same pair but lies in the gap.
      const bool inside = after != order_.begin() && offset < blocks[*(after - 1)].offset + blocks[*(after - 1)].bytes;
      if (!inside) {
        // Never written (a chain gone astray): read as it is, through a buffer of our own, as
        // reads past the cache want whole sectors into aligned memory.
        const std::uint64_t next = after == order_.end() ? ~0ull : blocks[*after].offset;
        // Stopping at the next written block keeps its bytes from slipping through here without a
        // digest comparison.
        const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>({size, next - offset, kSpan}));
        if (!unwritten_) unwritten_ = std::make_unique<AlignedBuffer>(kSpan);
        disk_.Read(offset, unwritten_->data, take);
        std::memcpy(into, unwritten_->data, take);
        into += take;
        offset += take;
        size -= take;
        continue;
      }
      const std::size_t index = *(after - 1);
      // The pointer holds only until a later Fetch() reuses the slot, so the bytes are copied out
      // at once.
      const std::uint8_t* data = Fetch(index);
      const std::uint64_t at = offset - blocks[index].offset;
      const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(size, blocks[index].bytes - at));
      std::memcpy(into, data + at, take);
      into += take;
      offset += take;
      size -= take;
    }
  }

  // Every block the walk did not read, front to back in large reads.
  void CheckRest() {
    const auto& blocks = written_.Blocks();
    // At least as large as the largest block, so the first block of a run fits and `end` moves
    // past `k`; with a smaller buffer the outer loop would stand still.
    const std::size_t span = std::max<std::size_t>(largest_, kSpan);
    AlignedBuffer buffer(span);
    for (std::size_t k = 0; k < order_.size();) {
      if (checked_[order_[k]]) {
        ++k;
        continue;
      }
      // A run of adjacent unchecked blocks that fits the buffer.
      const std::uint64_t start = blocks[order_[k]].offset;
      std::size_t end = k;
      std::uint64_t bytes = 0;
      // Four adjacent blocks of 1 MiB fill a 4 MiB buffer and go out as one read; a fifth starts
      // the next run. A gap or an already checked block ends the run as well.
      while (end < order_.size() && !checked_[order_[end]] && blocks[order_[end]].offset == start + bytes &&
             bytes + blocks[order_[end]].bytes <= span) {
        bytes += blocks[order_[end]].bytes;
        ++end;
      }
      disk_.Read(start, buffer.data, static_cast<std::size_t>(bytes));
      for (std::size_t j = k; j < end; ++j) Compare(order_[j], buffer.data + (blocks[order_[j]].offset - start));
      k = end;
    }
  }

 private:
  static constexpr std::size_t kSpan = 4u << 20;
  static constexpr std::size_t kKept = 4;

  // One cached block. An index of all ones means the slot holds nothing usable.
  struct Kept {
    std::size_t index = ~std::size_t{0};
    std::unique_ptr<AlignedBuffer> buffer;
    std::uint64_t used = 0;
  };

  // Returns a block from memory, or reads and compares it first. The slot given up is the least
  // recently used one; slots never filled have `used` 0 and go first, as the clock hands out
  // values from 1.
  const std::uint8_t* Fetch(std::size_t index) {
    Kept* slot = nullptr;
    for (Kept& kept : kept_) {
      if (kept.index == index) {
        kept.used = ++clock_;
        return kept.buffer->data;
      }
      if (!slot || kept.used < slot->used) slot = &kept;
    }
    // Sized for the largest block, not this one, because the slot will later take other blocks.
    if (!slot->buffer) slot->buffer = std::make_unique<AlignedBuffer>(largest_);
    const WrittenBlock& block = written_.Blocks()[index];
    // The slot is disowned before its bytes are overwritten and claimed again only after the
    // digest matched; if the read or comparison throws, it can't pass off new bytes as the old
    // block.
    slot->index = ~std::size_t{0};
    disk_.Read(block.offset, slot->buffer->data, block.bytes);
    Compare(index, slot->buffer->data);
    slot->index = index;
    slot->used = ++clock_;
    return slot->buffer->data;
  }

  // A block that was dropped from memory and read again is compared again, but it counts towards
  // the progress only the first time.
  void Compare(std::size_t index, const std::uint8_t* data) {
    const WrittenBlock& block = written_.Blocks()[index];
    if (DigestOf(data, block.bytes) != block.digest)
      Fail(written_.Describe(block, block.node ? nodeText_(*block.node) : std::string()) + " unterscheidet sich.");
    if (checked_[index]) return;
    checked_[index] = true;
    done_ += block.bytes;
    progress_.FileData(done_, total_);
  }

  Disk& disk_;
  const WrittenBlocks& written_;
  std::function<std::string(const FatNode&)> nodeText_;
  ProgressSink& progress_;
  std::uint64_t& done_;
  std::uint64_t total_;
  std::vector<std::size_t> order_;  // block indices by offset
  std::vector<bool> checked_;
  std::size_t largest_ = kSectorBytes;
  std::array<Kept, kKept> kept_;
  std::unique_ptr<AlignedBuffer> unwritten_;
  std::uint64_t clock_ = 0;
};

// The file system as the stick itself describes it. The constructor's order matters: ReadTable()
// finds where the volume starts, and ReadBootSector() reads there and fills the geometry that
// Next() and Chain() calculate with.
class Volume {
 public:
  Volume(CheckedDisk& disk, const StickPlan& plan) : disk_(disk), plan_(plan), fatBlock_(kFatBlock), sector_(4096) {
    ReadTable();
    ReadBootSector();
  }

  // Looks up a cluster's successor in the first FAT, keeping one 64 KiB piece in memory. Entries
  // are 4 bytes: cluster 20000 is at byte 80000, so in piece 1 at 14464. The caller must have
  // checked the cluster's range, as Chain() does.
  std::uint32_t Next(std::uint32_t cluster) {
    const std::uint64_t byte = static_cast<std::uint64_t>(cluster) * 4;
    const std::uint64_t block = byte / kFatBlock;
    if (block != cachedBlock_) {
      const std::uint64_t fatBytes = static_cast<std::uint64_t>(geometry_.fatSectors) * kSectorBytes;
      // The last piece is cut to the FAT's end, so the read doesn't run into what follows it.
      const std::uint64_t size = std::min<std::uint64_t>(kFatBlock, fatBytes - block * kFatBlock);
      disk_.Read(volume_ + kReservedSectors * kSectorBytes + block * kFatBlock, fatBlock_.data, size);
      cachedBlock_ = block;
    }
    // A FAT32 entry has 28 significant bits; the upper four are reserved and must not affect the
    // comparison with the end mark.
    return ReadLe32(fatBlock_.data + byte % kFatBlock) & 0x0FFFFFFF;
  }

  // The runs of a chain, as the FAT gives them, for `bytes` bytes (a folder: to the chain's end).
  std::vector<Run> Chain(std::uint32_t first, std::uint64_t bytes, bool toEnd, const std::string& what) {
    // For a file the chain must have exactly the clusters its size calls for; for a folder, whose
    // size isn't recorded in its entry, the end mark alone decides.
    std::vector<Run> runs;
    if (first == 0) {
      // Cluster 0 means no data, which is right for an empty file only; a folder needs at least
      // one cluster.
      if (bytes != 0 || toEnd) Fail(what + " hat keinen Cluster.");
      return runs;
    }
    const std::uint64_t clusterBytes = geometry_.ClusterBytes();
    std::uint64_t clusters = 0;
    // Rounded up: 10000 bytes in clusters of 4096 want 3.
    const std::uint64_t wanted = (bytes + clusterBytes - 1) / clusterBytes;
    for (std::uint32_t at = first;;) {
      // Data clusters are numbered from 2, so the last valid one is clusters + 1. The test comes
      // before the number is used for a disk offset or a FAT lookup.
      if (at < 2 || at >= geometry_.clusters + 2) Fail(what + ": die Clusterkette verlässt das Dateisystem.");
      const std::uint64_t offset = volume_ + geometry_.ClusterSector(at) * kSectorBytes;
      if (!runs.empty() && runs.back().offset + runs.back().bytes == offset) runs.back().bytes += clusterBytes;
      else runs.push_back({offset, clusterBytes});
      ++clusters;
      const std::uint32_t next = Next(at);
      if (next >= 0x0FFFFFF8) break;
      // Comes after the test for the end mark, so a file's last cluster may end the chain, but a
      // link beyond it may not.
      if (!toEnd && clusters >= wanted) Fail(what + ": die Clusterkette ist länger als die Datei.");
      // A folder has no expected length to stop at; visiting more clusters than the volume has
      // proves a loop.
      if (clusters > geometry_.clusters) Fail(what + ": die Clusterkette läuft im Kreis.");
      at = next;
    }
    if (!toEnd && clusters != wanted) Fail(what + ": die Clusterkette ist kürzer als die Datei.");
    if (!toEnd) {  // the last run ends with the file
      // Less than one cluster, since the count matched: 3 clusters of 4096 for 10000 bytes leave
      // 2288, and the last run keeps at least one byte.
      const std::uint64_t slack = clusters * clusterBytes - bytes;
      runs.back().bytes -= slack;
    }
    return runs;
  }

  void Read(std::uint64_t offset, std::uint8_t* into, std::size_t size) { disk_.Read(offset, into, size); }
  const FatGeometry& Geometry() const { return geometry_; }
  std::uint64_t VolumeOffset() const { return volume_; }

 private:
  static constexpr std::size_t kFatBlock = 64 * 1024;

  void ReadTable() {
    // Fetches the MBR and the sector after it, where a GPT has its header, in one read.
    disk_.Read(0, sector_.data, 1024);
    const std::uint8_t* mbr = sector_.data;
    if (mbr[510] != 0x55 || mbr[511] != 0xAA) Fail("Der Stick hat keine Partitionstabelle.");
    std::uint64_t first = 0, sectors = 0;
    if (plan_.options.scheme == Scheme::Mbr) {
      const std::uint8_t* entry = mbr + 446;
      if (entry[0] != 0x80 || entry[4] != 0x0C) Fail("Die Partition ist nicht aktiv oder nicht vom Typ FAT32 (LBA).");
      first = ReadLe32(entry + 8);
      sectors = ReadLe32(entry + 12);
    } else {
      const std::uint8_t* header = sector_.data + kSectorBytes;
      // Type 0xEE in the MBR's first entry is the protective partition that goes with a GPT.
      if (std::memcmp(header, "EFI PART", 8) != 0 || mbr[446 + 4] != 0xEE) Fail("Der Stick hat keine GPT.");
      std::uint8_t copy[92];
      std::memcpy(copy, header, 92);
      // The header's checksum is calculated with its own field set to zero, hence the copy; the
      // original still supplies the stored value.
      std::memset(copy + 16, 0, 4);
      if (Crc32(copy, 92) != ReadLe32(header + 16)) Fail("Die Prüfsumme des GPT-Kopfes stimmt nicht.");
      const std::uint32_t entriesCrc = ReadLe32(header + 88);
      // 128 entries of 128 bytes, the usual GPT table. The checksum covers all of it, unused
      // entries included.
      AlignedBuffer entries(16384);
      disk_.Read(ReadLe64(header + 72) * kSectorBytes, entries.data, entries.size);
      if (Crc32(entries.data, entries.size) != entriesCrc) Fail("Die Prüfsumme der GPT-Einträge stimmt nicht.");
      if (std::memcmp(entries.data, kBasicDataType.data(), 16) != 0) Fail("Die GPT-Partition ist keine Datenpartition.");
      first = ReadLe64(entries.data + 32);
      // GPT stores the last sector inclusively: 2048 to 4095 are 2048 sectors.
      sectors = ReadLe64(entries.data + 40) - first + 1;
    }
    if (first != plan_.partition.first || sectors != plan_.partition.sectors)
      Fail("Die Partition liegt nicht, wo sie geplant war.");
    volume_ = first * kSectorBytes;
  }

  void ReadBootSector() {
    disk_.Read(volume_, sector_.data, kSectorBytes);
    const std::uint8_t* b = sector_.data;
    if (b[510] != 0x55 || b[511] != 0xAA || std::memcmp(b + 82, "FAT32   ", 8) != 0)
      Fail("Der Startsektor des Dateisystems fehlt.");
    geometry_.sectorsPerCluster = b[13];
    geometry_.totalSectors = ReadLe32(b + 32);
    geometry_.fatSectors = ReadLe32(b + 36);
    // Also rules out zero sectors per cluster, which the division below relies on.
    if (ReadLe16(b + 11) != kSectorBytes || ReadLe16(b + 14) != kReservedSectors || b[16] != kFatCount || ReadLe32(b + 44) != kRootCluster ||
        ReadLe32(b + 28) != plan_.partition.first || geometry_.sectorsPerCluster == 0)
      Fail("Der Startsektor des Dateisystems beschreibt ein anderes Dateisystem.");
    // Must precede the subtraction, which is unsigned and would wrap to a huge cluster count.
    if (geometry_.totalSectors <= geometry_.DataStart()) Fail("Das Dateisystem hat keinen Datenbereich.");
    geometry_.clusters = (geometry_.totalSectors - geometry_.DataStart()) / geometry_.sectorsPerCluster;
    // With the geometry equal to the plan's, cluster numbers from the plan can be compared
    // directly with those found on the stick.
    if (geometry_.clusters != plan_.geometry.clusters || geometry_.fatSectors != plan_.geometry.fatSectors)
      Fail("Der Startsektor des Dateisystems beschreibt eine andere Größe.");
  }

  CheckedDisk& disk_;
  const StickPlan& plan_;
  std::uint64_t volume_ = 0;
  FatGeometry geometry_;
  AlignedBuffer fatBlock_;
  // All ones stands for nothing loaded yet, as 0 is a real piece of the FAT.
  std::uint64_t cachedBlock_ = ~0ull;
  AlignedBuffer sector_;
};

// A file on the stick, read through its runs in whole sectors.
class StickFile {
 public:
  // The runs must add up to `size`, as Chain() returns them for a file; ReadAt() looks for its run
  // without a bound of its own.
  StickFile(Volume& volume, std::vector<Run> runs, std::uint64_t size)
      : volume_(volume), runs_(std::move(runs)), size_(size), buffer_(1u << 20) {}

  // Exactly `size` bytes from `offset`; false past the end.
  bool ReadAt(std::uint64_t offset, std::uint8_t* into, std::size_t size) {
    // Compared by subtraction so that a huge offset plus size can't overflow.
    if (offset > size_ || size > size_ - offset) return false;
    while (size > 0) {
      std::uint64_t at = offset;
      std::size_t run = 0;
      while (at >= runs_[run].bytes) at -= runs_[run++].bytes;
      const std::uint64_t disk = runs_[run].offset + at;
      // The disk is read from the sector boundary below. With 512-byte sectors, 100 bytes at 1300
      // give first 1024, lead 276 and a span of 512, of which bytes 276 to 375 are copied.
      const std::uint64_t first = disk / kSectorBytes * kSectorBytes;
      const std::uint64_t lead = disk - first;
      const std::uint64_t wanted = std::min<std::uint64_t>(size, runs_[run].bytes - at);
      const std::size_t span = static_cast<std::size_t>(
          std::min<std::uint64_t>((lead + wanted + kSectorBytes - 1) / kSectorBytes * kSectorBytes, buffer_.size));
      volume_.Read(first, buffer_.data, span);
      // When the buffer caps the span, only what arrived after the lead is taken and the loop
      // fetches the rest.
      const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(wanted, span - lead));
      std::memcpy(into, buffer_.data + lead, take);
      into += take;
      offset += take;
      size -= take;
    }
    return true;
  }
  std::uint64_t Size() const { return size_; }

 private:
  Volume& volume_;
  std::vector<Run> runs_;
  std::uint64_t size_;
  AlignedBuffer buffer_;
};

// A folder entry as decoded from the stick, with the long name gathered from the slots before it;
// it stays empty if there were none.
struct Found {
  std::u16string longName;
  ShortName shortName{};
  std::uint8_t attributes = 0, caseFlags = 0;
  std::uint32_t cluster = 0, size = 0;
};

// Returns the entries in disk order, which CheckFolder() depends on. Long-name slots precede their
// short entry, highest number first: a name of 20 characters comes as 0x42 with characters 14 to
// 20, then 0x01 with the first 13.
std::vector<Found> ReadFolder(Volume& volume, std::uint32_t cluster, const std::string& shown) {
  std::vector<Run> runs = volume.Chain(cluster, 0, true, "Der Ordner " + shown);
  std::vector<Found> found;
  std::u16string pending;
  std::uint8_t pendingSum = 0;
  std::size_t expectSlot = 0;
  const std::size_t clusterBytes = volume.Geometry().ClusterBytes();
  AlignedBuffer buffer(clusterBytes);
  for (const Run& run : runs) {
    for (std::uint64_t at = 0; at < run.bytes; at += clusterBytes) {
      volume.Read(run.offset + at, buffer.data, clusterBytes);
      for (std::size_t e = 0; e < clusterBytes; e += 32) {
        const std::uint8_t* entry = buffer.data + e;
        // A zero first byte marks the end of the folder; what lies behind it in the cluster is not
        // looked at.
        if (entry[0] == 0) return found;
        if (entry[0] == 0xE5) Fail("Der Ordner " + shown + " enthält einen gelöschten Eintrag.");
        if (entry[11] == kAttrLongName) {
          const std::size_t slot = entry[0] & 0x3F;
          if (entry[0] & 0x40) {
            pending.assign(slot * 13, u'\0');
            expectSlot = slot;
            pendingSum = entry[13];
          }
          // This also guards the write below: an accepted slot is within the size `pending` was
          // given, and a slot without a preceding start fails because expectSlot is 0.
          if (slot == 0 || slot != expectSlot || entry[13] != pendingSum)
            Fail("Die langen Namen im Ordner " + shown + " sind nicht in Ordnung.");
          // The 13 characters are split into groups of 5, 6 and 2 around the entry's attribute,
          // checksum and cluster fields.
          static constexpr int kOffsets[13] = {1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30};
          for (int i = 0; i < 13; ++i)
            pending[(slot - 1) * 13 + i] = static_cast<char16_t>(ReadLe16(entry + kOffsets[i]));
          --expectSlot;
          continue;
        }
        Found item;
        std::memcpy(item.shortName.data(), entry, 11);
        item.attributes = entry[11];
        item.caseFlags = entry[12];
        item.cluster = (ReadLe16(entry + 20) << 16) | ReadLe16(entry + 26);
        item.size = ReadLe32(entry + 28);
        if (!pending.empty()) {
          // A count above 0 means slots are missing; the checksum ties the slots to this very
          // short name.
          if (expectSlot != 0 || ShortNameChecksum(item.shortName) != pendingSum)
            Fail("Ein langer Name im Ordner " + shown + " gehört nicht zu seinem kurzen Namen.");
          // A name that fills its slots exactly, such as one of 13 characters, has no terminator;
          // find() then gives npos and substr() takes everything.
          const std::size_t end = pending.find(u'\0');
          item.longName = pending.substr(0, end);
          // Otherwise the next entry without slots would be tested against this name.
          pending.clear();
        }
        found.push_back(std::move(item));
      }
    }
  }
  return found;
}

class Checker {
 public:
  Checker(const StickPlan& plan, const WrittenBlocks& written, SourceTree& source, Services& services, Disk& disk,
          ProgressSink& progress, std::uint64_t& done, std::uint64_t total)
      : plan_(plan), source_(source), services_(services),
        disk_(disk, written, [](const FatNode& node) { return StickPath(node); }, progress, done, total),
        volume_(disk_, plan), progress_(progress) {}

  // A folder is checked before its children, so their first clusters are already confirmed when
  // they are read in turn. CheckRest() comes last because it picks up just the blocks that the
  // walk and the split set left unread.
  void Run() {
    std::vector<const FatNode*> folders{plan_.root};
    while (!folders.empty()) {
      const FatNode& folder = *folders.back();
      folders.pop_back();
      CheckFolder(folder);
      for (const FatNode* child : folder.children)
        if (child->directory) folders.push_back(child);
    }
    if (plan_.split) CheckSplitSet();
    disk_.CheckRest();
  }

  // "\sources\boot.wim": where the user finds it on the stick.
  static std::string StickPath(const FatNode& node) {
    std::string path(1, '\\');
    for (const char c : node.Path()) path += c == '/' ? '\\' : c;
    return path;
  }

 private:
  // A part of the split set has no counterpart in the source, so it is shown as the source folder
  // plus the part's name.
  std::string Shown(const FatNode& node) {
    return node.part >= 0 ? source_.HostPath(node.parent->Path()) + " / " + node.name : source_.HostPath(node.Path());
  }

  // Takes the entries strictly in the order of the planned children, so a missing, extra or
  // swapped entry shows up as a mismatch at its position.
  void CheckFolder(const FatNode& folder) {
    const std::string shown = Shown(folder);
    const std::uint32_t cluster = &folder == plan_.root ? kRootCluster : folder.firstCluster;
    const std::vector<Found> found = ReadFolder(volume_, cluster, shown);
    std::size_t at = 0;
    auto next = [&]() -> const Found& {
      if (at >= found.size()) Fail("Im Ordner " + shown + " fehlen Einträge.");
      return found[at++];
    };
    if (&folder == plan_.root) {
      const Found& label = next();
      // Only the start is compared, as the field has 11 characters and a shorter label leaves a
      // remainder.
      if (label.attributes != kAttrVolumeLabel ||
          std::string(label.shortName.data(), 11).rfind(plan_.options.label, 0) != 0)
        Fail("Die Bezeichnung des Sticks fehlt im Stammordner.");
    } else {
      const Found& dot = next();
      const Found& dotdot = next();
      // FAT32 has ".." hold 0 when the parent is the root folder, not the root's real cluster
      // number.
      const std::uint32_t parent = folder.parent == plan_.root ? 0 : folder.parent->firstCluster;
      if (std::string(dot.shortName.data(), 11) != ".          " || dot.cluster != folder.firstCluster ||
          std::string(dotdot.shortName.data(), 11) != "..         " || dotdot.cluster != parent)
        Fail("Die Einträge \".\" und \"..\" im Ordner " + shown + " stimmen nicht.");
    }
    for (const FatNode* child : folder.children) {
      const Found& item = next();
      const std::string name = Shown(*child);
      if (item.longName != LongNameUnits(child->name))
        Fail("Im Ordner " + shown + " steht an der Stelle von " + child->name + " ein anderer Name.");
      if (item.shortName != child->shortName || item.caseFlags != child->caseFlags)
        Fail("Der kurze Name von " + name + " stimmt nicht.");
      if (((item.attributes & kAttrDirectory) != 0) != child->directory) Fail(name + " hat die falsche Art.");
      if (child->directory) {
        if (item.cluster != child->firstCluster) Fail("Der Ordner " + name + " liegt nicht, wo er geplant war.");
        continue;
      }
      if (item.size != child->size) Fail(name + " hat auf dem Stick " + std::to_string(item.size) + " Bytes statt " +
                                         std::to_string(child->size) + ".");
      CheckChain(*child, item, name);
    }
    if (at != found.size()) Fail("Im Ordner " + shown + " stehen mehr Einträge als in der Quelle.");
  }

  // The file's chain, as the FAT gives it, is the run of clusters its data was written to; the
  // data itself is compared block by block with what was written.
  void CheckChain(const FatNode& file, const Found& item, const std::string& name) {
    // The type is qualified because plain `Run` names the member function inside this class.
    const std::vector<usbwriter::Run> runs = volume_.Chain(item.cluster, item.size, false, name);
    if (file.size == 0) {
      if (item.cluster != 0) Fail(name + " ist leer, hat aber einen Cluster.");
      return;
    }
    const std::uint64_t start = volume_.VolumeOffset() + volume_.Geometry().ClusterSector(file.firstCluster) * kSectorBytes;
    // A single run starting at the planned cluster proves the file is contiguous; its length
    // equals the file size because Chain() trims the last cluster.
    if (item.cluster != file.firstCluster || runs.size() != 1 || runs[0].offset != start || runs[0].bytes != file.size)
      Fail("Die Daten von " + name + " liegen nicht, wo sie geschrieben wurden.");
  }

  // The set against its source, through the parts' own headers and tables: the parts' bytes
  // are read here once (and compared with their digests on the way).
  void CheckSplitSet() {
    const SplitSource& split = *plan_.split;
    progress_.Note("Prüfe das geteilte Abbild gegen " + split.shown + " ...");
    // Owns the files that the readers below point to, so it must outlive them. Both lists are
    // indexed by part number, whatever order the nodes come in.
    std::vector<std::unique_ptr<StickFile>> parts(split.plan.parts.size());
    std::vector<std::uint64_t> sizes(parts.size());
    for (const FatNode& node : plan_.nodes) {
      if (node.part < 0 || node.parent == nullptr) continue;
      parts[node.part] = std::make_unique<StickFile>(
          volume_, volume_.Chain(node.firstCluster, node.size, false, node.name), node.size);
      sizes[node.part] = node.size;
    }
    std::vector<wim::ReadAt> readers;
    for (auto& part : parts)
      readers.push_back([file = part.get()](std::uint64_t offset, void* buffer, std::size_t size) {
        return file->ReadAt(offset, static_cast<std::uint8_t*>(buffer), size);
      });
    // A solid source was exported first; the set is checked against what was split.
    std::unique_ptr<SourceFile> input =
        split.exportedPath.empty() ? source_.Open(split.sourcePath, split.identity) : services_.OpenFile(split.exportedPath);
    const wim::ReadAt read = [&input](std::uint64_t offset, void* buffer, std::size_t size) {
      return input->ReadAt(offset, buffer, size);
    };
    std::string error;
    if (!wim::VerifySplitSet(readers, sizes, read, split.bytes, error))
      Fail("Das geteilte Abbild stimmt nicht mit " + split.shown + " überein: " + error);
  }

  const StickPlan& plan_;
  SourceTree& source_;
  Services& services_;
  // Must stay declared before volume_: members are built in this order, and Volume's constructor
  // already reads through disk_.
  CheckedDisk disk_;
  Volume volume_;
  ProgressSink& progress_;
};

}  // namespace

// The total to use with VerifyStick(): the write total plus the partition table and the cleared
// ranges. An MBR counts one sector; a GPT adds kGptBackupSectors twice, for the copies at the
// front and the back.
std::uint64_t VerifyProgressBytes(const StickPlan& plan) {
  std::uint64_t bytes = WriteProgressBytes(plan);
  bytes += (plan.options.scheme == Scheme::Gpt ? 1 + 2 * kGptBackupSectors : 1) * kSectorBytes;
  for (const ClearedRange& range : ClearedRanges(plan)) bytes += range.bytes;
  return bytes;
}

// Returning normally means everything matched; a mismatch leaves as a WriterError. The table and
// boot sector are tested while the Checker is built, before Run() starts.
void VerifyStick(const StickPlan& plan, const WrittenBlocks& written, SourceTree& source, Services& services,
                 Disk& disk, ProgressSink& progress, std::uint64_t& progressDone, std::uint64_t progressTotal) {
  Checker(plan, written, source, services, disk, progress, progressDone, progressTotal).Run();
}

}  // namespace usbwriter
