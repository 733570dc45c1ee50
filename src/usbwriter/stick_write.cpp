// Writes the planned stick in one pass: the first and last MiB cleared, the volume front to
// back in large writes, the partition table last.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>

#include "usbwriter/boot/boot_code.h"
#include "usbwriter/aligned_buffer.h"
#include "usbwriter/stick.h"
#include "usbwriter/written_blocks.h"
#include "writer_common/bytes.h"

namespace usbwriter {
namespace {

// WriteStick clears this much at each end of the disk, and ClearedRanges computes what is left of
// it, so both must use the same value.
constexpr std::uint64_t kMiB = 1u << 20;

// Hands the volume's bytes to the disk front to back through one large buffer, and keeps a
// digest of each place's bytes in every write for the read-back.
class SequentialOut {
 public:
  // The write size is rounded down to a multiple of 4096 and is at least that: 10000 becomes 8192,
  // 1000 becomes 4096. A full buffer therefore ends on a sector boundary. `done` is the caller's
  // own counter and is advanced in place.
  SequentialOut(Disk& disk, std::uint64_t offset, ProgressSink& progress, std::uint64_t& done, std::uint64_t total,
                WrittenBlocks& written)
      : disk_(disk), buffer_(std::max<std::size_t>(disk.WriteBytes() / 4096 * 4096, 4096)), offset_(offset),
        progress_(progress), done_(done), total_(total), written_(written) {}

  // What is appended from now on belongs to `place` (of `node`, for folders and files).
  void Begin(Place place, const FatNode* node = nullptr) {
    // Bytes of the previous place that are still in the buffer are recorded before place_ and
    // node_ change, or they would be booked under the new place. Right after a flush both
    // positions are 0 and nothing is added.
    if (used_ > placeStart_) written_.Add(offset_ + placeStart_, buffer_.data + placeStart_, used_ - placeStart_, place_, node_);
    placeStart_ = used_;
    place_ = place;
    node_ = node;
  }
  void Append(const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
      const std::size_t take = std::min(size, buffer_.size - used_);
      std::memcpy(buffer_.data + used_, data, take);
      Commit(take);
      data += take;
      size -= take;
    }
  }
  void Zeros(std::uint64_t size) {
    while (size > 0) {
      const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(size, buffer_.size - used_));
      std::memset(buffer_.data + used_, 0, take);
      Commit(take);
      size -= take;
    }
  }
  // The free room of the buffer, to be filled directly, then committed.
  std::uint8_t* Room(std::size_t& room) {
    // The room is never 0, because Commit flushes as soon as the buffer is full. PutFile depends
    // on this: a read of 0 bytes then means the end of the file and not a full buffer.
    room = buffer_.size - used_;
    return buffer_.data + used_;
  }
  // `size` must not exceed the room last handed out. Bytes count as done once they are in the
  // buffer, ahead of the disk write.
  void Commit(std::size_t size) {
    used_ += size;
    done_ += size;
    if (used_ == buffer_.size) Flush();
  }
  void Flush() {
    if (used_ == 0) return;
    // Full buffers always pass this test, so it concerns the last, partly filled write. It holds
    // because places are padded to whole sectors or clusters.
    if (used_ % kSectorBytes) throw std::logic_error("a write that ends inside a sector");
    // The digest is taken while the bytes are still in the buffer. A place that continues after
    // this write starts again at position 0, so a file spanning three writes gets three records.
    if (used_ > placeStart_) written_.Add(offset_ + placeStart_, buffer_.data + placeStart_, used_ - placeStart_, place_, node_);
    disk_.Write(offset_, buffer_.data, used_);
    offset_ += used_;
    used_ = 0;
    placeStart_ = 0;
    progress_.FileData(done_, total_);
  }
  // Includes bytes that are buffered but not yet written, so the difference of two positions is
  // the exact number of bytes appended between them.
  std::uint64_t Position() const { return offset_ + used_; }

 private:
  Disk& disk_;
  AlignedBuffer buffer_;
  std::size_t used_ = 0;
  std::uint64_t offset_;
  ProgressSink& progress_;
  std::uint64_t& done_;
  std::uint64_t total_;
  WrittenBlocks& written_;
  // Where the current place begins within the buffer, not on the disk.
  std::size_t placeStart_ = 0;
  Place place_ = Place::BootSector;
  const FatNode* node_ = nullptr;
};

void PutBytes(SequentialOut& out, const Sector& sector) { out.Append(sector.data(), sector.size()); }

void WriteReservedSectors(const StickPlan& plan, SequentialOut& out) {
  VolumeFacts facts;
  facts.hiddenSectors = static_cast<std::uint32_t>(plan.partition.first);
  facts.volumeId = plan.volumeId;
  facts.label = plan.options.label;
  const auto boot = BootSector(plan.geometry, facts, boot::Fat32BootSectorCode());
  // Used clusters are numbered without gaps from the root cluster, so the first free one follows
  // from the count alone: with a root cluster of 2 and 100 used, the hint is 102. 0xFFFFFFFF says
  // that there is no hint, as on a full volume.
  const auto info = FsInfoSector(plan.geometry.clusters - plan.usedClusters,
                                 plan.usedClusters < plan.geometry.clusters ? kRootCluster + plan.usedClusters
                                                                            : 0xFFFFFFFF);
  // Zero-filled first, so that code shorter than a sector leaves zeros behind it.
  Sector second{};
  const auto code = boot::Fat32SecondSector();
  std::copy(code.begin(), code.end(), second.begin());
  // Front to back: the three sectors where fat_format.h places them, and their copies, each
  // a place of its own for the read-back.
  std::optional<Place> current;
  // Neighbouring sectors of the same place stay one record; a run of empty reserved sectors is not
  // split up. `current` starts empty, so the first sector always begins a place.
  auto begin = [&](Place place) {
    if (current != place) out.Begin(place);
    current = place;
  };
  for (std::uint32_t sector = 0; sector < kReservedSectors; ++sector) {
    const bool copy = sector >= kBackupBootSector;
    // Maps a sector of the backup onto its original: if the backup starts at 6, sector 7 is a copy
    // of sector 1. Sectors that match none of the three originals are zeros.
    const std::uint32_t original = copy ? sector - kBackupBootSector : sector;
    if (original == 0) {
      begin(copy ? Place::BackupBootSector : Place::BootSector);
      PutBytes(out, boot);
    } else if (original == kFsInfoSector) {
      begin(copy ? Place::BackupFsInfo : Place::FsInfo);
      PutBytes(out, info);
    } else if (original == kBootCodeSector) {
      begin(copy ? Place::BackupSecondBootSector : Place::SecondBootSector);
      PutBytes(out, second);
    } else {
      begin(Place::ReservedSectors);
      out.Zeros(kSectorBytes);
    }
  }
}

// One FAT: every cluster of a file or folder points to the next, its last one ends the chain;
// the rest is free (zero).
void WriteFat(const StickPlan& plan, SequentialOut& out) {
  // An entry has 4 bytes, so a 512-byte sector holds 128 of them.
  const std::uint64_t entries = static_cast<std::uint64_t>(plan.geometry.fatSectors) * 128;
  std::uint64_t written = 0;
  auto put = [&](std::uint32_t value) {
    std::size_t room = 0;
    std::uint8_t* at = out.Room(room);  // the buffer holds whole sectors, so 4 bytes always fit
    writer::Record(at, room).Le32(0, value);
    out.Commit(4);
    ++written;
  };
  put(0x0FFFFFF8);  // the medium byte
  put(0x0FFFFFFF);  // clean, no errors
  // Entries carry no cluster number; their position is the number. The nodes must therefore come
  // in ascending order without gaps, each with at least one cluster. A node with first cluster 5
  // and 3 clusters writes 6, 7 and the end mark into entries 5, 6 and 7.
  for (const FatNode* node : plan.clusterOrder) {
    for (std::uint32_t i = 1; i < node->clusters; ++i) put(node->firstCluster + i);
    put(kEndOfChain);
  }
  out.Zeros((entries - written) * 4);
}

// Writes a folder's 32-byte entries in order: the volume label in the root, or the two dot entries
// elsewhere, then the children. `entry` is reused for each one, which works because Append copies
// it at once.
void PutDirectory(const StickPlan& plan, const FatNode& folder, Services& services, SequentialOut& out) {
  out.Begin(Place::Folder, &folder);
  std::uint8_t entry[32];
  std::uint64_t bytes = 0;
  auto emit = [&](const std::uint8_t* data) {
    out.Append(data, 32);
    bytes += 32;
  };
  auto dotEntry = [&](const char* name, std::uint32_t cluster, std::int64_t modified) {
    ShortEntry dot;
    dot.name.fill(' ');
    std::memcpy(dot.name.data(), name, std::strlen(name));
    dot.attributes = kAttrDirectory;
    dot.time = EntryTime(services, modified);
    dot.cluster = cluster;
    PutShortEntry(entry, dot);
    emit(entry);
  };
  if (&folder == plan.root) {
    ShortEntry label;
    label.name.fill(' ');
    std::memcpy(label.name.data(), plan.options.label.data(), std::min<std::size_t>(plan.options.label.size(), 11));
    label.attributes = kAttrVolumeLabel;
    label.time = EntryTime(services, plan.labelTime);
    PutShortEntry(entry, label);
    emit(entry);
  } else {
    dotEntry(".", folder.firstCluster, folder.modified);
    // A parent that is the root is recorded as cluster 0, as FAT demands, although the root has a
    // real cluster number on FAT32.
    dotEntry("..", folder.parent == plan.root ? 0 : folder.parent->firstCluster, folder.parent->modified);
  }
  for (const FatNode* child : folder.children) {
    const std::u16string units = LongNameUnits(child->name);
    const std::size_t slots = LongNameSlots(units.size());
    const std::uint8_t checksum = ShortNameChecksum(child->shortName);
    // Long-name entries stand in reverse before their short entry, and the first one written
    // carries the mark of the last slot. A name of 20 units needs two slots and gives slot 2, slot
    // 1, short entry. The checksum ties them to that short name.
    for (std::size_t slot = slots; slot >= 1; --slot) {
      PutLongEntry(entry, units, slot, slot == slots, checksum);
      emit(entry);
    }
    ShortEntry item;
    item.name = child->shortName;
    item.caseFlags = child->caseFlags;
    item.attributes = child->directory ? kAttrDirectory : kAttrArchive;
    item.time = EntryTime(services, child->modified);
    item.cluster = child->firstCluster;
    item.size = child->directory ? 0 : static_cast<std::uint32_t>(child->size);
    PutShortEntry(entry, item);
    emit(entry);
  }
  // The zeros also mark the end of the folder for readers. The plan must have given the folder
  // enough clusters for its entries, since the subtraction is unsigned.
  out.Zeros(static_cast<std::uint64_t>(folder.clusters) * plan.geometry.ClusterBytes() - bytes);
}

// Copies one file, either a part cut from the split WIM or a plain source file. The FATs are
// already written from the planned sizes, so a source that delivers more or fewer bytes must stop
// the run.
void PutFile(const StickPlan& plan, const FatNode& file, SourceTree& source, Services& services, SequentialOut& out) {
  out.Begin(Place::File, &file);
  const std::uint64_t start = out.Position();
  if (file.part >= 0) {
    const SplitSource& split = *plan.split;
    std::unique_ptr<SourceFile> input =
        split.exportedPath.empty() ? source.Open(split.sourcePath, split.identity) : services.OpenFile(split.exportedPath);
    const wim::ReadAt read = [&input](std::uint64_t offset, void* buffer, std::size_t size) {
      return input->ReadAt(offset, buffer, size);
    };
    std::string error;
    const wim::WriteOut write = [&out](const void* data, std::size_t size) {
      out.Append(static_cast<const std::uint8_t*>(data), size);
      return true;
    };
    if (!wim::WritePart(split.plan, static_cast<std::size_t>(file.part), read, write, error))
      throw WriterError(split.shown, "Der Teil " + file.name + " kann nicht geschrieben werden: " + error);
    if (out.Position() - start != file.size)
      throw WriterError(split.shown, "Der Teil " + file.name + " hat nicht die geplante Größe.");
  } else {
    const std::string path = file.Path();
    std::unique_ptr<SourceFile> input = source.Open(path, file.identity);
    std::uint64_t copied = 0;
    for (;;) {
      std::size_t room = 0;
      std::uint8_t* at = out.Room(room);
      const std::size_t got = input->Read(at, room);
      if (got == 0) break;
      // Checked before Commit, so surplus bytes are never taken over. `copied` stays at or below
      // the planned size, which keeps the subtraction from wrapping.
      if (got > file.size - copied)
        throw WriterError(source.HostPath(path), "Die Datei ist während des Schreibens gewachsen.");
      out.Commit(got);
      copied += got;
    }
    if (copied != file.size)
      throw WriterError(source.HostPath(path), "Die Datei ist während des Schreibens kürzer geworden.");
  }
  // Fills the last cluster, so that the next node starts on its own: 5000 bytes in two clusters of
  // 4096 are followed by 3192 zeros.
  out.Zeros(static_cast<std::uint64_t>(file.clusters) * plan.geometry.ClusterBytes() - file.size);
}

}  // namespace

// Counts everything ahead of the data area plus the used clusters; free clusters are not written.
// ClearedRanges also takes it as the end of the written volume.
std::uint64_t WriteProgressBytes(const StickPlan& plan) {
  return static_cast<std::uint64_t>(plan.geometry.DataStart()) * kSectorBytes +
         static_cast<std::uint64_t>(plan.usedClusters) * plan.geometry.ClusterBytes();
}

void WriteStick(const StickPlan& plan, SourceTree& source, Services& services, Disk& disk, ProgressSink& progress,
                std::uint64_t& progressDone, std::uint64_t progressTotal, WrittenBlocks& written) {
  const std::uint64_t diskBytes = plan.diskSectors * kSectorBytes;
  // No old partition table or backup GPT survives, and until the end the stick has none.
  disk.Zero(0, kMiB);
  disk.Zero(diskBytes - kMiB, kMiB);

  // Must be set before the first block is added.
  written.SetVolumeOffset(plan.partition.first * kSectorBytes);
  SequentialOut out(disk, plan.partition.first * kSectorBytes, progress, progressDone, progressTotal, written);
  progress.FileData(progressDone, progressTotal);
  WriteReservedSectors(plan, out);
  for (std::uint32_t i = 0; i < kFatCount; ++i) {
    out.Begin(i == 0 ? Place::Fat1 : Place::Fat2);
    WriteFat(plan, out);
  }
  // Nothing seeks here: a node lands on its clusters only because this is the order WriteFat used
  // and each node fills its clusters completely.
  for (const FatNode* node : plan.clusterOrder) {
    if (node->directory) PutDirectory(plan, *node, services, out);
    else PutFile(plan, *node, source, services, out);
  }
  // The volume is flushed through to the disk before any table that points to it is written.
  out.Flush();
  disk.Flush();

  // The partition table last: a stick whose writing stopped has none.
  const auto code = boot::MbrCode();
  const std::uint64_t backupAt = (plan.diskSectors - kGptBackupSectors) * kSectorBytes;
  if (plan.options.scheme == Scheme::Gpt) {
    const std::vector<std::uint8_t> backup = GptBackup(plan.diskSectors, plan.partition, plan.identity);
    const std::vector<std::uint8_t> primary = GptPrimary(code, plan.diskSectors, plan.partition, plan.identity);
    AlignedBuffer buffer(std::max(backup.size(), primary.size()));
    std::memcpy(buffer.data, backup.data(), backup.size());
    // The backup goes first, then the primary header and entries from sector 1. Sector 0 keeps its
    // zeros until the flush below has put both behind it.
    disk.Write(backupAt, buffer.data, backup.size());
    std::memcpy(buffer.data, primary.data() + kSectorBytes, primary.size() - kSectorBytes);
    disk.Write(kSectorBytes, buffer.data, primary.size() - kSectorBytes);
    disk.Flush();
    std::memcpy(buffer.data, primary.data(), kSectorBytes);  // the protective MBR, last of all
    disk.Write(0, buffer.data, kSectorBytes);
    written.Add(0, primary.data(), kSectorBytes, Place::ProtectiveMbr, nullptr);
    written.Add(kSectorBytes, primary.data() + kSectorBytes, kSectorBytes, Place::GptHeader, nullptr);
    written.Add(2 * kSectorBytes, primary.data() + 2 * kSectorBytes, primary.size() - 2 * kSectorBytes,
                Place::GptEntries, nullptr);
    // The backup is laid out the other way round from the primary: entries first, the header in
    // its last sector.
    written.Add(backupAt, backup.data(), backup.size() - kSectorBytes, Place::GptBackupEntries, nullptr);
    written.Add(backupAt + backup.size() - kSectorBytes, backup.data() + backup.size() - kSectorBytes, kSectorBytes,
                Place::GptBackupHeader, nullptr);
  } else {
    const auto mbr = MasterBootRecord(code, plan.identity.diskSignature, plan.partition);
    AlignedBuffer buffer(kSectorBytes);
    std::memcpy(buffer.data, mbr.data(), mbr.size());
    disk.Write(0, buffer.data, kSectorBytes);
    written.Add(0, mbr.data(), kSectorBytes, Place::MasterBootRecord, nullptr);
  }
  disk.Flush();

  // What stays of the two cleared MiB: zeros.
  const std::vector<std::uint8_t> zeros(kMiB, 0);
  // Neither range is longer than 1 MiB, so the one block of zeros serves both.
  for (const ClearedRange& range : ClearedRanges(plan))
    written.Add(range.offset, zeros.data(), static_cast<std::size_t>(range.bytes), range.place, nullptr);
}

// Gives the parts of the two cleared MiB that no later write covers. With GPT and 33 backup
// sectors the first table ends at 34 * 512 = 17408, leaving 1031168 bytes of the first MiB; with
// an MBR it ends at 512.
std::vector<ClearedRange> ClearedRanges(const StickPlan& plan) {
  const std::uint64_t diskBytes = plan.diskSectors * kSectorBytes;
  const std::uint64_t tableEnd = (plan.options.scheme == Scheme::Gpt ? 1 + kGptBackupSectors : 1) * kSectorBytes;
  const std::uint64_t tailEnd = diskBytes - (plan.options.scheme == Scheme::Gpt ? kGptBackupSectors * kSectorBytes : 0);
  const std::uint64_t volumeEnd = plan.partition.first * kSectorBytes + WriteProgressBytes(plan);
  // Written clusters may reach into the last MiB, and only what lies behind them is still zero. If
  // they reach the end of that stretch, there is no second range.
  const std::uint64_t tailStart = std::max(diskBytes - kMiB, volumeEnd);
  std::vector<ClearedRange> ranges{{tableEnd, kMiB - tableEnd, Place::ClearedStart}};
  if (tailStart < tailEnd) ranges.push_back({tailStart, tailEnd - tailStart, Place::ClearedEnd});
  return ranges;
}

}  // namespace usbwriter
