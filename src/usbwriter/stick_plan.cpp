// Everything the stick needs decided before a byte is written.
#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <unordered_map>

#include "usbwriter/stick.h"
#include "writer_common/text.h"

namespace usbwriter {
namespace {

// The root's path is empty, so its children get no leading slash: "" and "efi" give "efi", the
// same form FatNode::Path returns.
std::string ChildPath(const std::string& folder, const std::string& name) {
  return folder.empty() ? name : folder + "/" + name;
}

std::string Bytes(std::uint64_t bytes) {
  // "7.812.500.000 Bytes (7,8 GB)": the exact figure and a readable one.
  std::string digits = std::to_string(bytes), grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A dot goes in where the digits left are a multiple of three: in 7812500000, ten digits long,
    // before positions 1, 4 and 7.
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += '.';
    grouped += digits[i];
  }
  // Rounds to tenths of a decimal gigabyte in whole numbers: 1950000000 + 50000000 is 2000000000,
  // divided by 100000000 gives 20, shown as "2,0".
  const std::uint64_t tenths = (bytes + 50000000) / 100000000;
  return grouped + " Bytes (" + std::to_string(tenths / 10) + "," + std::to_string(tenths % 10) + " GB)";
}

// A folder's entries in the order they are written: by name without regard to case (the
// order Windows lists an NTFS folder in), names equal but for case refused.
void SortChildren(FatNode& folder, SourceTree& source) {
  // Each name is folded once here instead of at every comparison of the sort.
  std::vector<std::pair<std::u32string, FatNode*>> keyed;
  keyed.reserve(folder.children.size());
  for (FatNode* child : folder.children) keyed.emplace_back(FoldedName(child->name), child);
  // The exact name breaks a tie, so two names equal but for case come in a fixed order in the
  // refusal below.
  std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
    return a.first != b.first ? a.first < b.first : a.second->name < b.second->name;
  });
  for (std::size_t i = 0; i < keyed.size(); ++i) {
    // Equal keys are neighbours after the sort, so comparing with the one before finds every
    // clash.
    if (i > 0 && keyed[i].first == keyed[i - 1].first)
      throw WriterError::InFolder(
          source.HostPath(folder.Path()),
          "Die Namen \"" + keyed[i - 1].second->name + "\" und \"" + keyed[i].second->name +
              "\" unterscheiden sich nur in Groß- und Kleinschreibung. FAT32 hält sie in einem "
              "Ordner nicht auseinander (Windows auch nicht); bitte eine der beiden umbenennen.");
    folder.children[i] = keyed[i].second;
  }
}

// Compares folded names, so case does not matter; SortChildren has refused doubles, so there is at
// most one match. Null when there is none.
FatNode* FindChild(const FatNode& folder, std::string_view name) {
  const std::u32string folded = FoldedName(name);
  for (FatNode* child : folder.children)
    if (FoldedName(child->name) == folded) return child;
  return nullptr;
}

// Follows the names down from the root. A missing step, or a file where a folder is needed, gives
// null; the last name may be either a file or a folder, so callers that care must check.
FatNode* FindPath(FatNode& root, std::initializer_list<std::string_view> parts) {
  FatNode* at = &root;
  for (std::string_view part : parts) {
    if (!at || !at->directory) return nullptr;
    at = FindChild(*at, part);
  }
  return at;
}

// Lists the source folder by folder with a stack of its own instead of recursion, and checks each
// name before a node is made for it.
void BuildTree(StickPlan& plan, SourceTree& source) {
  // The nodes live in a deque, where emplace_back leaves existing nodes in place. The parent and
  // child pointers and the later lists rest on this; a vector would break them as it grows.
  plan.root = &plan.nodes.emplace_back();
  plan.root->directory = true;
  plan.root->modified = source.RootModified();
  std::vector<FatNode*> pending{plan.root};
  while (!pending.empty()) {
    FatNode* folder = pending.back();
    pending.pop_back();
    const std::string folderPath = folder->Path();
    // The identity noted when the parent was listed goes along, so the folder read is meant to be
    // the one seen then.
    source.List(folderPath, folder->identity, [&](writer::SourceEntry&& entry) {
      const std::string path = ChildPath(folderPath, entry.name);
      // A name the stick cannot hold, of a file or of a folder.
      auto refusal = [&](std::string reason) {
        return entry.directory ? WriterError::InFolder(source.HostPath(path), std::move(reason))
                               : WriterError(source.HostPath(path), std::move(reason));
      };
      switch (writer::FindEntryNameFault(entry.name)) {
        case writer::EntryNameFault::kNone:
          break;
        case writer::EntryNameFault::kNotAName:
          throw refusal("Der Name lässt sich auf dem Stick nicht schreiben.");
        case writer::EntryNameFault::kNotUtf8:
          throw refusal("Der Name ist kein gültiges UTF-8 und lässt sich auf dem Stick nicht schreiben.");
      }
      if (std::string problem = LongNameProblem(entry.name); !problem.empty()) throw refusal(std::move(problem));
      FatNode* node = &plan.nodes.emplace_back();
      // The name is moved out only after the last check; `path` was built before and still serves
      // the refusals.
      node->name = std::move(entry.name);
      node->directory = entry.directory;
      node->size = entry.directory ? 0 : entry.size;
      node->modified = entry.modified;
      node->identity = entry.identity;
      node->parent = folder;
      folder->children.push_back(node);
    });
    SortChildren(*folder, source);
    folder->children.shrink_to_fit();
    // Pushed in reverse because the stack hands out the last one first: of folders a and b, b is
    // pushed before a, and a is listed next.
    for (auto child = folder->children.rbegin(); child != folder->children.rend(); ++child)
      if ((*child)->directory) pending.push_back(*child);
  }
}

// Why a part of the split would not fit FAT32, in words.
std::string WhyTooLarge(const wim::PartPlan& part, std::uint64_t splitBytes) {
  // Each text completes the sentence "... groß, weil" that PlanSplit begins, so it must stay a
  // subordinate clause ending in a full stop.
  switch (part.oversize) {
    case wim::Oversize::Resource:
      return "ein einzelner Bestandteil mit " + Bytes(part.largestResource) + " größer ist als die Teilgröße von " +
             Bytes(splitBytes) + ".";
    case wim::Oversize::Metadata:
      return "die Metadaten aller Abbilder in den ersten Teil gehören und zusammen " + Bytes(part.resourceBytes) +
             " groß sind.";
    case wim::Oversize::Overhead:
    case wim::Oversize::None:
      break;
  }
  // The difference is what the part carries besides its resources: header, resource table and XML.
  return "jeder Teil neben seinen Bestandteilen einen Kopf, eine eigene Ressourcentabelle und eine Kopie der "
         "Beschreibung (XML) der WIM-Datei trägt, hier zusammen " +
         Bytes(part.size - part.resourceBytes) + ".";
}

// A sources\install.wim (or .esd) of 4 GiB or more becomes a split set in its folder.
void PlanSplit(StickPlan& plan, FatNode& file, SourceTree& source, Services& services, ProgressSink& progress) {
  // Filled locally and moved into the plan at the very end, so plan.split stays empty if anything
  // here throws. Only the temporary folder is entered in the plan earlier.
  SplitSource split;
  split.sourcePath = file.Path();
  split.shown = source.HostPath(split.sourcePath);
  split.identity = file.identity;
  std::unique_ptr<SourceFile> input = source.Open(split.sourcePath, split.identity);
  // Captures the pointer `input` by reference, not the file behind it. When `input` is later set
  // to the exported WIM, the same `read` reads that file; while `input` is empty, `read` must not
  // be called.
  wim::ReadAt read = [&input](std::uint64_t offset, void* buffer, std::size_t size) {
    return input->ReadAt(offset, buffer, size);
  };
  std::string error;
  std::optional<wim::WimFacts> facts = wim::ProbeWim(read, file.size, error);
  if (!facts)
    throw WriterError(split.shown, "Die Datei ist 4 GB oder größer und lässt sich nicht als WIM-Datei teilen: " + error);
  split.bytes = file.size;
  if (facts->kind == wim::WimKind::Solid) {
    // Solid resources cannot be cut apart: Windows' own dism.exe exports every image into a
    // plain WIM first, which is then split.
    const std::optional<std::string> dism = services.Dism();
    if (!dism)
      throw WriterError("", "Die Datei " + split.shown +
                                " ist eine solide WIM-/ESD-Datei von 4 GB oder mehr. Um sie zu teilen, muss sie erst mit "
                                "dism.exe aus Windows (System32) exportiert werden, und dism.exe fehlt hier.");
    const std::uint32_t images = facts->images;
    // Closes our own handle on the source file before dism.exe is run on it.
    input.reset();
    // Kept in the plan before the first export, so that RunUsbWriter removes the folder even when
    // dism.exe fails halfway.
    plan.temporaryFolder = services.NewTemporaryFolder();
    split.exportedPath = services.JoinPath(plan.temporaryFolder, "install.wim");
    // WIM images are numbered from 1. Every export names the same destination, and dism.exe
    // appends each further image to the file that is already there.
    for (std::uint32_t index = 1; index <= images; ++index) {
      progress.Note("dism.exe exportiert Abbild " + std::to_string(index) + " von " + std::to_string(images) + " aus " +
                    split.shown + " in eine teilbare WIM-Datei ...");
      const int code = services.Run(*dism, {"/Export-Image", "/SourceImageFile:" + source.OpenedPath(split.sourcePath),
                                            "/SourceIndex:" + std::to_string(index),
                                            "/DestinationImageFile:" + split.exportedPath, "/Compress:max"});
      // Run gives -1 when the program could not start, so that case is refused here as well.
      if (code != 0)
        throw WriterError(split.shown, "dism.exe konnte Abbild " + std::to_string(index) +
                                           " nicht exportieren (Rückgabewert " + std::to_string(code) +
                                           ").");
    }
    // An exit code of 0 is not taken as proof: the file must exist, and the probe below must find
    // it plain.
    const auto exportedSize = services.FileSize(split.exportedPath);
    if (!exportedSize) throw WriterError(split.exportedPath, "dism.exe hat keine WIM-Datei hinterlassen.");
    split.bytes = *exportedSize;
    input = services.OpenFile(split.exportedPath);
    facts = wim::ProbeWim(read, split.bytes, error);
    // Two cases share this refusal: without facts the probe's own error is shown, with facts the
    // file is readable but not plain.
    if (!facts || facts->kind != wim::WimKind::Plain)
      throw WriterError(split.exportedPath, "Die von dism.exe exportierte Datei lässt sich nicht teilen: " +
                                                (facts ? std::string("sie ist wieder solide.") : error));
  }
  // One GUID is drawn here and handed over for the whole split set.
  std::array<std::uint8_t, 16> random{};
  services.Random(random.data(), random.size());
  const Guid guid = RandomGuid(random);
  std::optional<wim::SplitPlan> parts = wim::PlanSplit(read, split.bytes, plan.options.splitBytes, "install", guid, error);
  if (!parts) throw WriterError(split.shown, "Die WIM-Datei lässt sich nicht teilen: " + error);
  // The limit is what FAT32 can hold, not the part size asked for. A part above splitBytes but
  // within kMaxFileBytes is accepted, since a single resource may be larger than splitBytes.
  for (const wim::PartPlan& part : parts->parts)
    if (part.size > kMaxFileBytes)
      throw WriterError("", "Die Datei " + split.shown + " lässt sich nicht in Teile unter 4 GB teilen: Der Teil " +
                                part.fileName + " würde " + Bytes(part.size) + " groß, weil " +
                                WhyTooLarge(part, plan.options.splitBytes));
  split.plan = std::move(*parts);

  // The parts take the file's place in its folder; every other name there is folded once.
  FatNode& folder = *file.parent;
  // Takes the file out of its folder only; the node stays in plan.nodes, so `file` can still be
  // read below. The later passes go through the children and no longer meet it.
  folder.children.erase(std::find(folder.children.begin(), folder.children.end(), &file));
  // Built after the file itself was taken out, so its own name cannot clash with a part.
  std::unordered_map<std::u32string, FatNode*> taken;
  taken.reserve(folder.children.size());
  for (FatNode* child : folder.children) taken.emplace(FoldedName(child->name), child);
  for (std::size_t i = 0; i < split.plan.parts.size(); ++i) {
    const wim::PartPlan& part = split.plan.parts[i];
    if (const auto clash = taken.find(FoldedName(part.fileName)); clash != taken.end())
      throw WriterError(source.HostPath(clash->second->Path()),
                        "Die Datei steht dem geteilten Abbild im Weg (" + part.fileName + ").");
    FatNode* node = &plan.nodes.emplace_back();
    node->name = part.fileName;
    node->size = part.size;
    node->modified = file.modified;
    node->parent = &folder;
    // A value of 0 or more marks the node as a part and says which one; other nodes keep -1.
    node->part = static_cast<std::int32_t>(i);
    folder.children.push_back(node);
  }
  // The parts were appended at the end, so the folder is sorted again. The order is by characters,
  // not by number: a part install10.swm comes before install2.swm. Parts of equal name would be
  // refused here.
  SortChildren(folder, source);
  progress.Note("Hinweis: " + split.shown + " wird in " + std::to_string(split.plan.parts.size()) +
                " Teile geteilt (install.swm ...).");
  plan.split = std::move(split);
}

// Gathers all files above the limit first and judges them afterwards, so a file that cannot be
// split is refused before a long export starts.
void HandleLargeFiles(StickPlan& plan, SourceTree& source, Services& services, ProgressSink& progress) {
  std::vector<FatNode*> large;
  std::vector<FatNode*> folders{plan.root};
  while (!folders.empty()) {
    FatNode* folder = folders.back();
    folders.pop_back();
    for (FatNode* child : folder->children) {
      if (child->directory) folders.push_back(child);
      else if (child->size > kMaxFileBytes) large.push_back(child);
    }
  }
  FatNode* sources = FindPath(*plan.root, {"sources"});
  // Only install.wim and install.esd directly in sources pass. Names equal but for case were
  // refused before, so at most two files are left after this loop.
  for (FatNode* file : large) {
    const std::u32string folded = FoldedName(file->name);
    // Without a sources folder the pointer is null, which no listed file has as its parent, so the
    // file is refused.
    const bool installImage = file->parent == sources && (folded == U"INSTALL.WIM" || folded == U"INSTALL.ESD");
    if (!installImage)
      throw WriterError("", "Die Datei " + source.HostPath(file->Path()) +
                                " ist 4 GB oder größer und passt nicht auf FAT32.");
  }
  // Only one image can become install.swm, install2.swm, ...: two are refused before either
  // is read or exported.
  if (large.size() > 1)
    throw WriterError("", "Die Dateien " + source.HostPath(large[0]->Path()) + " und " +
                              source.HostPath(large[1]->Path()) +
                              " sind beide 4 GB oder größer. Nur ein Installationsabbild lässt sich als install.swm "
                              "teilen; bitte eine der beiden aus dem Quellordner entfernen.");
  // The walk over the children is finished by now, so PlanSplit may change the folder's list.
  if (!large.empty()) PlanSplit(plan, *large[0], source, services, progress);
}

// Looks only at whether the files are there, not at their content. A missing UEFI loader stops a
// GPT stick, which has no other way to start, while an MBR stick gets a warning.
void CheckBootFiles(StickPlan& plan, ProgressSink& progress) {
  // A folder of the right name does not count as the file.
  auto file = [&](std::initializer_list<std::string_view> parts) {
    const FatNode* node = FindPath(*plan.root, parts);
    return node && !node->directory;
  };
  if (!file({"efi", "boot", "bootx64.efi"}) && !file({"efi", "boot", "bootaa64.efi"})) {
    const std::string text = "Kein UEFI-Startprogramm (efi\\boot\\bootx64.efi) gefunden: Der Stick startet nur im BIOS-Modus.";
    if (plan.options.scheme == Scheme::Gpt)
      throw WriterError("", "Kein UEFI-Startprogramm (efi\\boot\\bootx64.efi) gefunden: Ein Stick mit GPT startet nur "
                            "mit UEFI und würde nie starten.");
    progress.Note("Warnung: " + text);
  }
  if (plan.options.scheme == Scheme::Mbr && !file({"bootmgr"}))
    progress.Note("Warnung: Keine Datei bootmgr im Quellordner: Der Stick startet nicht im BIOS-Modus.");
  if (!file({"sources", "boot.wim"}))
    progress.Note("Warnung: sources\\boot.wim fehlt: Der Ordner sieht nicht wie ein Windows-Installationsordner aus.");
}

// Gives each child its short name and counts the directory entries of each folder, from which
// Allocate works out the folder's clusters.
void NameEntries(StickPlan& plan, SourceTree& source) {
  std::vector<FatNode*> folders{plan.root};
  while (!folders.empty()) {
    FatNode& folder = *folders.back();
    folders.pop_back();
    // One namer for each folder, as short names need to differ only within their folder.
    ShortNamer namer;
    // All names are claimed before the first is assigned, so that a generated short name can take
    // account of siblings that come later.
    for (const FatNode* child : folder.children) namer.Claim(child->name);
    std::uint64_t entries = 1;  // the label in the root; "." and ".." elsewhere
    if (&folder != plan.root) entries = 2;
    for (FatNode* child : folder.children) {
      const ShortNamer::Result result = namer.Assign(child->name);
      child->shortName = result.name;
      child->caseFlags = result.caseFlags;
      // One short entry plus the long-name entries, which hold 13 UTF-16 units each in the FAT
      // format: a name of 20 units adds 1 + 2 = 3.
      entries += 1 + LongNameSlots(LongNameUnits(child->name).size());
      if (child->directory) folders.push_back(child);
    }
    // Counted in 64 bits and checked before the cast below, so the count cannot wrap round
    // unnoticed.
    if (entries > kMaxDirectoryEntries)
      throw WriterError::InFolder(source.HostPath(folder.Path()),
                                  "Der Ordner hat zu viele Einträge für FAT32 (" +
                                      std::to_string(folder.children.size()) +
                                      " Namen; ein FAT32-Ordner fasst 65.536 Verzeichniseinträge, und jeder lange "
                                      "Name braucht mehrere).");
    folder.entries = static_cast<std::uint32_t>(entries);
  }
}

// Hands out clusters one after the other from the root's on. With one cluster for the root, one
// for a folder and a file of three, they start at 2, 3 and 4, and five are used.
void Allocate(StickPlan& plan, std::uint64_t diskBytes) {
  const std::uint32_t clusterBytes = plan.geometry.ClusterBytes();
  std::uint64_t next = kRootCluster;
  auto take = [&](FatNode& node, std::uint64_t bytes) {
    // Rounds up to whole clusters: 10000 bytes in clusters of 4096 take (10000 + 4095) / 4096 = 3.
    // An empty file takes none, keeps first cluster 0 and stays out of clusterOrder; a folder has
    // at least one.
    node.clusters = static_cast<std::uint32_t>(std::max<std::uint64_t>((bytes + clusterBytes - 1) / clusterBytes,
                                                                       node.directory ? 1 : 0));
    if (node.clusters == 0) return;
    // `next` may pass 32 bits when the source is far too large. The capped number is never used,
    // because the check at the end refuses such a plan.
    node.firstCluster = static_cast<std::uint32_t>(std::min<std::uint64_t>(next, 0xFFFFFFFF));
    next += node.clusters;
    plan.clusterOrder.push_back(&node);
  };
  // The folders first, level by level, so the stick's whole tree lies together; then the
  // files in the tree's order.
  std::vector<FatNode*> folders{plan.root};
  // Goes by index because the list grows inside the loop, which would invalidate iterators. The
  // root is its first element and so gets kRootCluster.
  for (std::size_t i = 0; i < folders.size(); ++i) {
    FatNode& folder = *folders[i];
    take(folder, static_cast<std::uint64_t>(folder.entries) * 32);
    // The root is counted as well.
    ++plan.folders;
    for (FatNode* child : folder.children)
      if (child->directory) folders.push_back(child);
  }
  // Depth first, with each open folder paired with the index of its next child, so files of one
  // folder tree lie close together.
  std::vector<std::pair<FatNode*, std::size_t>> walk{{plan.root, 0}};
  while (!walk.empty()) {
    // These names refer into the vector's last element. The push_back below may move it, so `at`
    // is advanced before the push and neither name is used after it.
    auto& [folder, at] = walk.back();
    if (at == folder->children.size()) {
      walk.pop_back();
      continue;
    }
    FatNode& child = *folder->children[at++];
    if (child.directory) {
      walk.push_back({&child, 0});
      continue;
    }
    ++plan.files;
    // After a split this adds up the parts, not the file they come from.
    plan.fileBytes += child.size;
    take(child, child.size);
  }
  const std::uint64_t used = next - kRootCluster;
  if (used > plan.geometry.clusters) {
    // Reckoned with the geometry chosen for this disk: everything before the data area plus the
    // clusters wanted.
    std::uint64_t needed = (plan.partition.first + plan.geometry.DataStart()) * kSectorBytes + used * clusterBytes;
    if (plan.options.scheme == Scheme::Gpt) needed += kGptBackupSectors * kSectorBytes;
    throw WriterError("", "Der Stick ist zu klein: Die Dateien brauchen auf ihm " + Bytes(needed) + ", er hat " +
                              Bytes(diskBytes) + ".");
  }
  plan.usedClusters = static_cast<std::uint32_t>(used);
}

// The writing writes each FAT chain as "the next cluster" up to its end, and the clusters'
// data front to back without a gap: that holds only for clusters taken one after the other,
// the root's first. A plan that breaks it is a fault of this program, found before writing.
void CheckContiguous(const StickPlan& plan) {
  // The expected next cluster. It starts at the root's and grows with every node, as a node
  // without clusters is refused, so only the first node is held against the root.
  std::uint64_t next = kRootCluster;
  for (const FatNode* node : plan.clusterOrder) {
    if (node->firstCluster != next || node->clusters == 0 || (next == kRootCluster && node != plan.root))
      throw std::logic_error("the clusters are not taken one after the other");
    next += node->clusters;
  }
  if (next - kRootCluster != plan.usedClusters) throw std::logic_error("the clusters in use do not add up");
}

}  // namespace

// Climbs from the node and puts each parent's name in front: "bootx64.efi", "boot/bootx64.efi",
// "efi/boot/bootx64.efi". The node without a parent adds nothing, so the root's path is empty.
std::string FatNode::Path() const {
  std::string path;
  for (const FatNode* at = this; at->parent; at = at->parent) path = path.empty() ? at->name : at->name + "/" + path;
  return path;
}

FatTime EntryTime(Services& services, std::int64_t utc) { return ToFatTime(services.LocalSeconds(utc)); }

// The order matters. Geometry comes first and needs nothing from the source. The split must come
// before the naming, so the parts get short names and entries, and the naming before the
// allocation, which needs the folders' entry counts.
void PlanStick(StickPlan& plan, const Options& options, std::uint64_t diskBytes, SourceTree& source,
               Services& services, ProgressSink& progress) {
  // Copied first, because the helpers read the scheme and the split size from the plan.
  plan.options = options;
  // A rest smaller than a sector is dropped.
  plan.diskSectors = diskBytes / kSectorBytes;
  plan.partition = PlacePartition(options.scheme, plan.diskSectors);
  // A place of zero sectors means there is no room for a partition and ends in the same refusal as
  // a volume too small for FAT32.
  const std::optional<FatGeometry> geometry =
      plan.partition.sectors ? ChooseGeometry(plan.partition.sectors, plan.partition.first) : std::nullopt;
  if (!geometry)
    throw WriterError("", "Der Stick ist zu klein für FAT32: Er hat " + Bytes(diskBytes) +
                              ", FAT32 braucht mindestens 65.525 Cluster (etwa 34 MB).");
  plan.geometry = *geometry;

  BuildTree(plan, source);
  plan.labelTime = plan.root->modified;
  HandleLargeFiles(plan, source, services, progress);
  CheckBootFiles(plan, progress);
  NameEntries(plan, source);
  Allocate(plan, diskBytes);

  // One draw serves four values: bytes 0 to 3 the disk signature, 4 to 19 the disk GUID, 20 to 35
  // the partition GUID, 36 to 39 the volume ID.
  std::array<std::uint8_t, 40> random{};
  services.Random(random.data(), random.size());
  std::memcpy(&plan.identity.diskSignature, random.data(), 4);
  if (plan.identity.diskSignature == 0) plan.identity.diskSignature = 0x5A484F46;  // never 0: "no signature"
  std::array<std::uint8_t, 16> part{};
  std::copy(random.begin() + 4, random.begin() + 20, part.begin());
  plan.identity.diskGuid = RandomGuid(part);
  std::copy(random.begin() + 20, random.begin() + 36, part.begin());
  plan.identity.partitionGuid = RandomGuid(part);
  std::memcpy(&plan.volumeId, random.data() + 36, 4);
  CheckContiguous(plan);
}

}  // namespace usbwriter
