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
  std::size_t count = 0;
  for (Node* child : IsoChildren(folder)) {
    const RecordPlan plan = PlanRecord(image.options.rockRidge, child->Name().size());
    child->nameInContinuation = plan.nameInContinuation;
    child->SetIsoId(LevelFourCandidate(child->Name(), plan.maxIdentifier, image.options.upperCase));
    ++count;
  }
  std::vector<NameRequest> candidates;
  candidates.reserve(count);
  for (Node* child : IsoChildren(folder))
    candidates.push_back({child->IsoId(), PlanRecord(image.options.rockRidge, child->Name().size()).maxIdentifier});
  std::vector<std::pair<std::size_t, std::string>> renamed;
  try {
    renamed = NumberEqualIdentifiers(candidates);
  } catch (const std::length_error&) {
    throw WriterError::InFolder(folder.Path(), "Die Namen in diesem Ordner lassen sich nicht eindeutig kürzen.");
  }
  candidates = {};  // they look at the identifiers, which now change
  std::size_t i = 0;
  auto next = renamed.begin();
  for (Node* child : IsoChildren(folder)) {
    if (next != renamed.end() && next->first == i) child->SetIsoId((next++)->second);
    ++i;
  }
  // The entries of the ISO 9660 tree first, in the order of their identifiers.
  const auto hidden = std::stable_partition(folder.children.begin(), folder.children.end(),
                                            [](const Node* child) { return child->inIso; });
  std::sort(folder.children.begin(), hidden,
            [](const Node* a, const Node* b) { return IdentifierLess(a->IsoId(), b->IsoId()); });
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
  for (const Node* child : IsoChildren(folder)) {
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
    for (Node* child : IsoChildren(folder)) {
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
      for (Node* child : UdfChildren(folder))
        if (child->directory) image.udfFolders.push_back(child);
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
      for (Node* child : UdfChildren(*folder)) {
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
      node.continuationOffset = static_cast<std::uint16_t>(used);
      node.continuationBytes = static_cast<std::uint16_t>(size);
      used += static_cast<std::uint32_t>(size);
    };
    place(root);
    for (Node* folder : image.isoFolders)
      for (Node* child : IsoChildren(*folder))
        if (child->nameInContinuation) place(*child);
    s = sector + 1;
    layout.continuationSectors = s - layout.continuationFirst;
  }

  // The boot catalog and the boot images come right after the directory structures, as
  // the common writers place them; then every other file with content of its own, once, in
  // the tree's order.
  if (!options.boot.empty()) layout.catalogSector = s++;
  std::vector<Node*> files;
  for (Node* boot : image.bootImages) {
    Node* holder = boot->sameContentAs ? boot->sameContentAs : boot;
    if (std::find(files.begin(), files.end(), holder) == files.end()) files.push_back(holder);
  }
  const std::size_t bootFiles = files.size();
  std::vector<std::pair<Node*, std::size_t>> walk{{&root, 0}};  // folder, next child
  while (!walk.empty()) {
    auto& [folder, next] = walk.back();
    if (next == folder->children.size()) {
      walk.pop_back();
      continue;
    }
    Node& child = *folder->children[next++];
    if (child.directory) {
      walk.push_back({&child, 0});
    } else if (child.bootCatalog) {
      child.dataSector = layout.catalogSector;
    } else if (child.size > 0 && !child.sameContentAs && (child.inIso || child.inUdf) &&
               std::find(files.begin(), files.begin() + static_cast<std::ptrdiff_t>(bootFiles), &child) ==
                   files.begin() + static_cast<std::ptrdiff_t>(bootFiles)) {
      files.push_back(&child);
    }
  }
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
