#pragma once
// The image as a tree of entries with their places: built from the source, named for the
// ISO 9660 tree, laid out in sectors, then written.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "isowriter/options.h"
#include "isowriter/source.h"

namespace isowriter {

inline constexpr std::uint32_t kSector = 2048;
// Extents of a large file: each below 4 GiB in the ISO 9660 tree, below 1 GiB in UDF.
inline constexpr std::uint64_t kIsoExtentMax = 0xFFFFF800ull;
inline constexpr std::uint64_t kUdfExtentMax = 0x3FFFF800ull;

struct Node {
  std::string name;  // UTF-8, as on the source ("" for the root)
  std::string path;  // relative to the source folder, '/'-separated
  bool directory = false;
  bool bootCatalog = false;  // the El Torito catalog, which has no source file
  std::uint64_t size = 0;
  std::int64_t modified = 0;
  Node* parent = nullptr;
  std::vector<std::unique_ptr<Node>> children;  // in source-name order

  bool inIso = true;
  bool inUdf = true;
  const Node* sameContentAs = nullptr;  // set for a duplicate: it shares that node's extent

  // ISO 9660 and Rock Ridge.
  std::string isoId;
  bool nameInContinuation = false;  // Rock Ridge name too long for the directory record
  std::vector<Node*> isoChildren;   // sorted by identifier
  std::uint32_t isoDirSector = 0, isoDirBytes = 0;
  std::uint16_t dirNumber = 0;
  std::uint32_t continuationSector = 0, continuationOffset = 0, continuationBytes = 0;
  std::uint32_t serial = 0;

  // UDF (block numbers relative to the partition).
  std::vector<Node*> udfChildren;
  std::uint32_t udfEntryBlock = 0, udfFidBlock = 0, udfFidBytes = 0;
  std::uint64_t uniqueId = 0;

  // File data (absolute sector; shared by duplicates).
  std::uint32_t dataSector = 0;

  std::uint32_t DataSector() const { return sameContentAs ? sameContentAs->dataSector : dataSector; }
  std::uint64_t Sectors() const { return (size + kSector - 1) / kSector; }
};

struct Layout {
  std::uint32_t pvd = 16, bootRecord = 0, evd = 0, terminator = 0;
  std::uint32_t udfVrs = 0;  // BEA01, NSR02, TEA01 from here
  std::uint32_t udfMainVds = 32, udfReserveVds = 48, udfIntegrity = 64, udfAnchor = 256;
  std::uint32_t partitionStart = 0, partitionBlocks = 0;
  std::uint32_t pathTableL = 0, pathTableM = 0, pathTableBytes = 0;
  std::uint32_t catalogSector = 0;
  std::uint32_t continuationFirst = 0, continuationSectors = 0;
  std::uint32_t dataFirst = 0;
  std::uint32_t totalSectors = 0;  // the last one is UDF's closing anchor
  std::uint64_t fileBytes = 0;     // file data written once
  std::uint32_t files = 0, folders = 0;
  std::uint64_t nextUniqueId = 16;
};

struct Image {
  Image() = default;
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;
  ~Image();

  Options options;
  std::unique_ptr<Node> root;
  std::vector<Node*> isoFolders;  // path-table order
  std::vector<Node*> udfFolders;  // the order their entries are written
  std::vector<Node*> dataOrder;   // files with their own extent, in the order of their data
  std::vector<Node*> rootContinuation;  // nodes whose Rock Ridge continuation is written, in order
  std::vector<const Node*> bootImages;  // one per boot entry
  Layout layout;
  std::int64_t now = 0;
};

// Reads the source tree (without recursion, so any depth works), applies the hide lists,
// adds the boot catalog and finds the boot images.
void BuildTree(Image& image, SourceTree& source, ProgressSink& progress);
// Finds files of equal content (compared only within equal sizes).
void FindDuplicates(Image& image, SourceTree& source);
// Names the ISO 9660 entries and places every structure in sectors.
void LayOut(Image& image);

}  // namespace isowriter
