#pragma once
// The image as a tree of entries with their places: built from the source, named for the
// ISO 9660 tree, laid out in sectors, then written.
#include <cstdint>
#include <deque>
#include <memory>
#include <string_view>
#include <string>
#include <vector>

#include "isowriter/options.h"
#include "isowriter/source.h"

namespace isowriter {

inline constexpr std::uint32_t kSector = 2048;
// Extents of a large file: each below 4 GiB in the ISO 9660 tree, below 1 GiB in UDF.
inline constexpr std::uint64_t kIsoExtentMax = 0xFFFFF800ull;
inline constexpr std::uint64_t kUdfExtentMax = 0x3FFFF800ull;

// A folder's entries. Most nodes are files: they carry one pointer here, not a vector.
class ChildList {
 public:
  using iterator = std::vector<struct Node*>::iterator;
  iterator begin() const { return list_ ? list_->begin() : None().begin(); }
  iterator end() const { return list_ ? list_->end() : None().end(); }
  std::size_t size() const { return list_ ? list_->size() : 0; }
  Node* operator[](std::size_t i) const { return (*list_)[i]; }
  void push_back(Node* node) {
    if (!list_) list_ = std::make_unique<std::vector<Node*>>();
    list_->push_back(node);
  }
  void shrink_to_fit() {
    if (list_) list_->shrink_to_fit();
  }

 private:
  static std::vector<Node*>& None() {
    static std::vector<Node*> none;
    return none;
  }
  std::unique_ptr<std::vector<Node*>> list_;
};

// A folder of 200,000 entries holds as many nodes: each keeps what the image needs of it
// and no more (no path, one string for its names).
struct Node {
 private:
  std::string names;  // the name, then the ISO 9660 identifier where the two differ

 public:
  // The name as on the source (UTF-8, "" for the root) and the ISO 9660 identifier.
  std::string_view Name() const { return std::string_view(names).substr(0, nameSize); }
  std::string_view IsoId() const { return names.size() > nameSize ? std::string_view(names).substr(nameSize) : Name(); }
  void SetName(std::string name) {
    names = std::move(name);
    nameSize = static_cast<std::uint16_t>(names.size());
  }
  void SetIsoId(std::string_view id) {  // kept after the name only where the two differ
    names.resize(nameSize);
    if (id != Name()) names += id;
    names.shrink_to_fit();
  }
  // Fields ordered by size, so the compiler leaves no holes between them.
  std::uint64_t size = 0;
  std::int64_t modified = 0;
  Node* parent = nullptr;
  // In source-name order until the ISO 9660 names are given; then those in the ISO 9660
  // tree come first, in identifier order (the UDF tree takes any order).
  ChildList children;
  Node* sameContentAs = nullptr;  // set for a duplicate: it shares that node's extent
  writer::EntryIdentity identity;  // as listed: what is opened must be this entry

  // ISO 9660 and Rock Ridge.
  std::uint32_t isoDirSector = 0, isoDirBytes = 0;
  std::uint32_t continuationSector = 0;
  std::uint16_t continuationOffset = 0, continuationBytes = 0;  // within a sector
  std::uint32_t serial = 0;
  // UDF (block numbers relative to the partition).
  std::uint32_t udfEntryBlock = 0, udfFidBlock = 0, udfFidBytes = 0;
  std::uint32_t uniqueId = 0;
  // File data (absolute sector; shared by duplicates).
  std::uint32_t dataSector = 0;
  std::uint16_t dirNumber = 0;

 private:
  std::uint16_t nameSize = 0;  // names of up to 255 UTF-16 units take at most 765 bytes

 public:

  bool directory = false;
  bool bootCatalog = false;  // the El Torito catalog, which has no source file
  bool inIso = true;
  bool inUdf = true;
  bool nameInContinuation = false;  // Rock Ridge name too long for the directory record

  std::uint32_t DataSector() const { return sameContentAs ? sameContentAs->dataSector : dataSector; }
  // Relative to the source folder, '/'-separated: made from the names when needed.
  std::string Path() const;
  std::uint64_t Sectors() const { return (size + kSector - 1) / kSector; }
};

// A folder's entries in one of the trees: those whose `flag` is set, in the list's order.
class TreeChildren {
 public:
  class iterator {
   public:
    iterator(ChildList::iterator at, ChildList::iterator end, bool Node::*flag) : at_(at), end_(end), flag_(flag) {
      Skip();
    }
    Node* operator*() const { return *at_; }
    iterator& operator++() {
      ++at_;
      Skip();
      return *this;
    }
    bool operator!=(const iterator& other) const { return at_ != other.at_; }

   private:
    void Skip() {
      while (at_ != end_ && !((*at_)->*flag_)) ++at_;
    }
    ChildList::iterator at_, end_;
    bool Node::*flag_;
  };
  TreeChildren(const ChildList& list, bool Node::*flag) : list_(list), flag_(flag) {}
  iterator begin() const { return iterator(list_.begin(), list_.end(), flag_); }
  iterator end() const { return iterator(list_.end(), list_.end(), flag_); }

 private:
  const ChildList& list_;
  bool Node::*flag_;
};

inline TreeChildren IsoChildren(const Node& folder) { return TreeChildren(folder.children, &Node::inIso); }
inline TreeChildren UdfChildren(const Node& folder) { return TreeChildren(folder.children, &Node::inUdf); }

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

  Node& NewNode() { return nodes.emplace_back(); }

  Options options;
  std::deque<Node> nodes;  // every node, in one place: no allocation each, no recursion to free them
  Node* root = nullptr;
  std::vector<Node*> isoFolders;  // path-table order
  std::vector<Node*> udfFolders;  // the order their entries are written
  std::vector<Node*> dataOrder;   // files with their own extent, in the order of their data
  std::vector<Node*> rootContinuation;  // nodes whose Rock Ridge continuation is written, in order
  std::vector<Node*> bootImages;  // one per boot entry
  Layout layout;
  std::int64_t now = 0;
  std::uint64_t stampMicroseconds = 0;  // makes the UDF volume set identifier unique
};

// Reads the source tree (without recursion, so any depth works), applies the hide lists,
// adds the boot catalog and finds the boot images.
void BuildTree(Image& image, SourceTree& source, ProgressSink& progress);
// Finds files of equal content (compared only within equal sizes).
void FindDuplicates(Image& image, SourceTree& source);
// Names the ISO 9660 entries and places every structure in sectors.
void LayOut(Image& image);

}  // namespace isowriter
