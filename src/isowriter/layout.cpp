// Names the ISO 9660 entries and gives every structure of the image its sectors.
#include <algorithm>

#include "isowriter/image_tree.h"
#include "isowriter/iso9660.h"
#include "isowriter/names.h"
#include "isowriter/udf.h"

namespace isowriter {
namespace {

constexpr std::uint32_t kTailPadding = 150;

std::uint32_t SectorsFor(std::uint64_t bytes) { return static_cast<std::uint32_t>((bytes + kSector - 1) / kSector); }

void NameIsoChildren(Image& image, Node& folder) {
  std::vector<NameRequest> requests;
  std::vector<Node*> visible;
  for (auto& child : folder.children) {
    if (!child->inIso) continue;
    const RecordPlan plan = PlanRecord(image.options.rockRidge, child->name.size());
    child->nameInContinuation = plan.nameInContinuation;
    requests.push_back({child->name, plan.maxIdentifier});
    visible.push_back(child.get());
  }
  std::vector<std::string> ids;
  try {
    ids = LevelFourIdentifiers(requests, image.options.upperCase);
  } catch (const std::length_error&) {
    throw WriterError(folder.path, "Die Namen in diesem Ordner lassen sich nicht eindeutig kürzen.");
  }
  for (std::size_t i = 0; i < visible.size(); ++i) visible[i]->isoId = ids[i];
  std::sort(visible.begin(), visible.end(),
            [](const Node* a, const Node* b) { return IdentifierLess(a->isoId, b->isoId); });
  folder.isoChildren = std::move(visible);
}

std::uint32_t DirectoryBytes(const Image& image, const Node& folder) {
  std::uint32_t sectors = 1, used = 0;
  auto place = [&](std::size_t size) {
    if (used + size > kSector) {
      ++sectors;
      used = 0;
    }
    used += static_cast<std::uint32_t>(size);
  };
  place(DotRecordSize(image, folder, false));
  place(DotRecordSize(image, folder, true));
  for (const Node* child : folder.isoChildren) {
    const std::size_t size = ChildRecordSize(image, *child);
    for (std::uint64_t i = 0; i < ExtentCount(*child); ++i) place(size);
  }
  return sectors * kSector;
}

}  // namespace

void LayOut(Image& image) {
  Layout& layout = image.layout;
  const Options& options = image.options;
  Node& root = *image.root;

  // ISO 9660 folders in path-table order: by level, then parent, then identifier.
  image.isoFolders = {&root};
  std::uint32_t serial = 1;
  root.serial = serial++;
  for (std::size_t i = 0; i < image.isoFolders.size(); ++i) {
    Node& folder = *image.isoFolders[i];
    NameIsoChildren(image, folder);
    for (Node* child : folder.isoChildren) {
      child->serial = serial++;
      if (child->directory) image.isoFolders.push_back(child);
    }
  }
  if (image.isoFolders.size() > 0xFFFF)
    throw WriterError("", "Zu viele Ordner: die Pfadtabelle fasst höchstens 65535.");
  for (std::size_t i = 0; i < image.isoFolders.size(); ++i)
    image.isoFolders[i]->dirNumber = static_cast<std::uint16_t>(i + 1);
  layout.pathTableBytes = 0;
  for (const Node* folder : image.isoFolders)
    layout.pathTableBytes += static_cast<std::uint32_t>(PathTableEntrySize(*folder));

  // UDF folders: each folder's entry, its identifiers, then its files' entries.
  if (options.udf) {
    image.udfFolders = {&root};
    for (std::size_t i = 0; i < image.udfFolders.size(); ++i) {
      Node& folder = *image.udfFolders[i];
      for (auto& child : folder.children) {
        if (!child->inUdf) continue;
        folder.udfChildren.push_back(child.get());
        if (child->directory) image.udfFolders.push_back(child.get());
      }
    }
  }

  std::uint32_t s = layout.pvd + 1;
  if (!options.boot.empty()) layout.bootRecord = s++;
  layout.evd = s++;
  layout.terminator = s++;
  if (options.udf) {
    layout.udfVrs = s;
    layout.partitionStart = layout.udfAnchor + 1;
    std::uint32_t block = 2;  // the file set descriptor and its terminator come first
    for (Node* folder : image.udfFolders) {
      folder->udfEntryBlock = block++;
      folder->uniqueId = folder == &root ? 0 : layout.nextUniqueId++;
      folder->udfFidBytes = static_cast<std::uint32_t>(UdfFidStreamSize(image, *folder));
      folder->udfFidBlock = block;
      block += SectorsFor(folder->udfFidBytes);
      ++layout.folders;
      for (Node* child : folder->udfChildren) {
        if (child->directory) continue;
        child->udfEntryBlock = block++;
        child->uniqueId = layout.nextUniqueId++;
        ++layout.files;
      }
    }
    s = layout.partitionStart + block;
  }

  layout.pathTableL = s;
  s += SectorsFor(layout.pathTableBytes);
  layout.pathTableM = s;
  s += SectorsFor(layout.pathTableBytes);
  for (Node* folder : image.isoFolders) {
    folder->isoDirBytes = DirectoryBytes(image, *folder);
    folder->isoDirSector = s;
    s += folder->isoDirBytes / kSector;
  }

  // Rock Ridge continuation areas, packed into whole sectors.
  if (options.rockRidge) {
    layout.continuationFirst = s;
    std::uint32_t sector = s, used = 0;
    auto place = [&](Node& node) {
      const std::size_t size = ContinuationSize(image, node);
      if (used + size > kSector) {
        ++sector;
        used = 0;
      }
      node.continuationSector = sector;
      node.continuationOffset = used;
      node.continuationBytes = static_cast<std::uint32_t>(size);
      used += static_cast<std::uint32_t>(size);
    };
    place(root);
    for (Node* folder : image.isoFolders)
      for (Node* child : folder->isoChildren)
        if (child->nameInContinuation) place(*child);
    s = sector + 1;
    layout.continuationSectors = s - layout.continuationFirst;
  }

  if (!options.boot.empty()) layout.catalogSector = s++;

  // File data: every file with content of its own, once.
  std::vector<Node*> pending{&root};
  std::vector<Node*> files;
  while (!pending.empty()) {
    Node* folder = pending.back();
    pending.pop_back();
    for (auto& entry : folder->children) {
      Node& child = *entry;
      if (child.directory) {
        pending.push_back(&child);
        continue;
      }
      const bool boot = std::find(image.bootImages.begin(), image.bootImages.end(), &child) != image.bootImages.end();
      if (child.bootCatalog) {
        child.dataSector = layout.catalogSector;
      } else if (child.size > 0 && !child.sameContentAs && (child.inIso || child.inUdf || boot)) {
        files.push_back(&child);
      }
    }
  }
  std::sort(files.begin(), files.end(), [](const Node* a, const Node* b) { return a->path < b->path; });
  layout.dataFirst = s;
  for (Node* file : files) {
    file->dataSector = s;
    const std::uint64_t next = s + file->Sectors();
    if (next >= 0xFFFFFF00ull) throw WriterError("", "Das Abbild würde größer als 8 TiB.");
    s = static_cast<std::uint32_t>(next);
    layout.fileBytes += file->size;
  }
  image.dataOrder = std::move(files);
  if (options.udf) layout.partitionBlocks = s - layout.partitionStart;
  // Zeros after the data, as the common writers leave them: small boot-time readers fetch
  // whole blocks of 16 sectors and read garbage where such a block runs past the end. The
  // image ends on a multiple of 16 sectors, with UDF's closing anchor in its last one.
  s += kTailPadding;
  s = (s + 1 + 15) / 16 * 16;
  layout.totalSectors = s;
}

}  // namespace isowriter
