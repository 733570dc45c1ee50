#pragma once
// The stick as the writer plans it before a byte is written (the tree with its FAT names,
// the clusters, the split set, the partition), writes it in one pass, and reads it back.
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "usbwriter/fat_format.h"
#include "usbwriter/fat_names.h"
#include "usbwriter/options.h"
#include "usbwriter/partition.h"
#include "usbwriter/wim/wim_split.h"
#include "usbwriter/written_blocks.h"
#include "writer_common/source.h"

namespace usbwriter {

using writer::ProgressSink;
using writer::SourceFile;
using writer::SourceTree;
using writer::WriterError;

// The target: a whole disk or an image file, written in whole sectors at sector offsets
// from buffers aligned to 4096 bytes (as unbuffered writes on Windows want them).
class Disk {
 public:
  virtual ~Disk() = default;
  virtual std::uint64_t Bytes() const = 0;
  virtual void Write(std::uint64_t offset, const std::uint8_t* data, std::size_t size) = 0;
  // Makes the range read as zeros (a new image file: nothing to do).
  virtual void Zero(std::uint64_t offset, std::uint64_t size) = 0;
  // Reads back what is on the medium (on Windows past the cache).
  virtual void Read(std::uint64_t offset, std::uint8_t* data, std::size_t size) = 0;
  // Everything written so far is on the medium.
  virtual void Flush() = 0;
  // The size of the writer's writes: large for a device written past the cache (each write
  // costs a round trip to the stick), smaller for a file in the page cache (whose copies are
  // cheapest while the buffer stays in the processor's cache; the cache gathers them anyway).
  virtual std::size_t WriteBytes() const { return 4u << 20; }
};

// What the plan needs of the machine besides the source folder.
class Services {
 public:
  virtual ~Services() = default;
  virtual void Random(std::uint8_t* data, std::size_t size) = 0;
  // The local clock's seconds for a moment in UTC (FAT keeps local times).
  virtual std::int64_t LocalSeconds(std::int64_t utc) = 0;
  // Windows' own dism.exe (System32); nothing where it is missing.
  virtual std::optional<std::string> Dism() = 0;
  // Runs a program and waits; its exit code, or -1 when it could not start. Its output
  // goes to ours.
  virtual int Run(const std::string& program, const std::vector<std::string>& args) = 0;
  // A new folder for temporary files, removed with RemoveTemporary.
  virtual std::string NewTemporaryFolder() = 0;
  virtual void RemoveTemporary(const std::string& folder) = 0;
  virtual std::string JoinPath(const std::string& folder, const std::string& name) = 0;
  virtual std::unique_ptr<SourceFile> OpenFile(const std::string& path) = 0;
  virtual std::optional<std::uint64_t> FileSize(const std::string& path) = 0;
};

struct FatNode {
  std::string name;  // UTF-8, as on the source (or the split part's name)
  std::uint64_t size = 0;
  std::int64_t modified = 0;
  FatNode* parent = nullptr;
  std::vector<FatNode*> children;  // folders only, in the order written
  ShortName shortName{};
  std::uint32_t firstCluster = 0;
  std::uint32_t clusters = 0;
  std::uint32_t entries = 0;  // folders: 32-byte entries
  std::int32_t part = -1;     // a part of the split set (index into its plan)
  writer::EntryIdentity identity;  // as listed: what is opened must be this entry
  std::uint8_t caseFlags = 0;
  bool directory = false;
  std::string Path() const;  // relative to the source folder, '/'-separated
};

// A large install.wim (or .esd) that becomes install.swm, install2.swm, ...
struct SplitSource {
  std::string shown;            // the source file as the user knows it
  std::string sourcePath;       // in the source folder
  writer::EntryIdentity identity;  // of the source file, as listed
  std::string exportedPath;     // the temporary WIM dism.exe made of a solid file; empty if none
  std::uint64_t bytes = 0;      // of the file that is split
  wim::SplitPlan plan;
};

struct StickPlan {
  StickPlan() = default;
  StickPlan(const StickPlan&) = delete;
  StickPlan& operator=(const StickPlan&) = delete;

  Options options;
  std::uint64_t diskSectors = 0;
  PartitionPlace partition;
  FatGeometry geometry;
  TableIdentity identity;
  std::uint32_t volumeId = 0;
  std::deque<FatNode> nodes;
  FatNode* root = nullptr;
  std::vector<FatNode*> clusterOrder;  // folders and files with data, by first cluster
  std::uint32_t usedClusters = 0;      // from cluster 2 on
  std::uint64_t fileBytes = 0;
  std::uint32_t files = 0, folders = 0;
  std::optional<SplitSource> split;
  std::string temporaryFolder;  // for dism.exe's export; removed after the run
  std::int64_t labelTime = 0;   // UTC
};

// Everything decided before writing: refuses (WriterError) what cannot be written, with the
// reason, and says what it notices (no UEFI loader, ...). A solid install.wim is exported
// with dism.exe here.
void PlanStick(StickPlan& plan, const Options& options, std::uint64_t diskBytes, SourceTree& source,
               Services& services, ProgressSink& progress);

// Writes the stick in one pass: the first and last MiB cleared, the volume front to back in
// large writes, then the partition table last. `progressTotal` adds bytes still to come
// after the writing (the read-back). `written` gets a digest of every block written, and of
// what stays of the cleared MiB.
void WriteStick(const StickPlan& plan, SourceTree& source, Services& services, Disk& disk, ProgressSink& progress,
                std::uint64_t& progressDone, std::uint64_t progressTotal, WrittenBlocks& written);
// The bytes the writing reports progress over.
std::uint64_t WriteProgressBytes(const StickPlan& plan);

// The parts of the cleared first and last MiB that neither the table nor the volume covers.
struct ClearedRange {
  std::uint64_t offset = 0, bytes = 0;
  Place place = Place::ClearedStart;
};
std::vector<ClearedRange> ClearedRanges(const StickPlan& plan);

// Reads the stick back: every block written compared with its digest, the partition table,
// boot sector, folders and cluster chains walked as a reader of the file system finds them,
// and a split set checked against its source through its own headers and tables. Each block
// is read once. Throws WriterError "Prüfung fehlgeschlagen: ..." at the first difference.
void VerifyStick(const StickPlan& plan, const WrittenBlocks& written, SourceTree& source, Services& services,
                 Disk& disk, ProgressSink& progress, std::uint64_t& progressDone, std::uint64_t progressTotal);
// Every byte the writer writes, which the read-back reads once.
std::uint64_t VerifyProgressBytes(const StickPlan& plan);

// The local seconds of a UTC moment in the plan's FAT entries.
FatTime EntryTime(Services& services, std::int64_t utc);

}  // namespace usbwriter
