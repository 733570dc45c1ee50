/*
 * Turns the source folder into a tree of nodes and links files of equal content. BuildTree lists
 * folders from an explicit stack, marks on each node which of the two trees shows it, then adds
 * the boot catalog and looks up the boot images. FindDuplicates needs that finished tree: it
 * narrows files down by size, then hash, then bytes. Nodes live in the image's deque, whose growth
 * leaves them in place, so the raw pointers between them stay valid.
 */
#include <algorithm>
#include <cstring>

#include "isowriter/content_hash.h"
#include "isowriter/image_tree.h"
#include "isowriter/names.h"

namespace isowriter {
namespace {

// Brings a path from the options to the form Node::Path gives: .\boot\a.img becomes boot/a.img.
std::string Normalised(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  while (path.rfind("./", 0) == 0) path.erase(0, 2);
  while (!path.empty() && path.front() == '/') path.erase(0, 1);
  return path;
}

// A hide entry names one entry by its path from the source folder: "boot.catalog" is the
// catalog in the root, never a file of that name somewhere deeper.
bool Matches(const SourceTree& source, const std::vector<std::string>& patterns, const std::string& path) {
  for (const std::string& pattern : patterns)
    if (source.SameName(Normalised(pattern), path)) return true;
  return false;
}

std::string ChildPath(const std::string& folder, const std::string& name) {
  return folder.empty() ? name : folder + "/" + name;
}

// Walks down from the root one name at a time. Empty parts are skipped, so a//b finds a/b and an
// empty path yields the root; a missing name ends the walk with null. Hide flags are not looked
// at, so a hidden file can still be a boot image.
Node* Find(const SourceTree& source, Node& root, const std::string& path) {
  Node* at = &root;
  std::size_t start = 0;
  const std::string normal = Normalised(path);
  while (at && start <= normal.size()) {
    const std::size_t end = std::min(normal.find('/', start), normal.size());
    const std::string part = normal.substr(start, end - start);
    start = end + 1;
    if (part.empty()) continue;
    Node* next = nullptr;  // the entry of exactly that name, else one the file system takes for it
    for (Node* child : at->children)
      if (child->Name() == part || (!next && source.SameName(child->Name(), part))) next = child;
    at = next;
  }
  return at;
}

}  // namespace

// Measures first, then fills a string of slashes from the back, so no part is moved twice. For b
// in folder a the length is 4, the string has three slashes, b goes to 2 and a to 0. The root
// gives an empty path.
std::string Node::Path() const {
  std::size_t length = 0;
  for (const Node* at = this; at->parent; at = at->parent) length += at->Name().size() + 1;
  std::string path(length ? length - 1 : 0, '/');
  for (const Node* at = this; at->parent; at = at->parent) {
    length -= at->Name().size() + 1;
    path.replace(length, at->Name().size(), at->Name());
  }
  return path;
}

void BuildTree(Image& image, SourceTree& source, ProgressSink& progress) {
  const Options& options = image.options;
  image.root = &image.NewNode();
  image.root->directory = true;
  image.root->modified = source.RootModified();
  std::vector<Node*> pending{image.root};
  while (!pending.empty()) {
    Node* folder = pending.back();
    pending.pop_back();
    const std::string folderPath = folder->Path();
    source.List(folderPath, folder->identity, [&](SourceEntry&& entry) {
      // Made before entry.name is moved into the node, as the hide lists below still need it.
      const std::string path = ChildPath(folderPath, entry.name);
      if (writer::FindEntryNameFault(entry.name) != writer::EntryNameFault::kNone)
        throw WriterError(source.HostPath(path), "Der Name kann im Abbild nicht aufgezeichnet werden.");
      if (folder == image.root && !options.boot.empty() && source.SameName(entry.name, options.catalog))
        throw WriterError(source.HostPath(path),
                          "Der Name ist dem Startkatalog vorbehalten; die Datei kann nicht aufgenommen werden.");
      Node* node = &image.NewNode();
      node->SetName(std::move(entry.name));
      node->directory = entry.directory;
      node->size = entry.directory ? 0 : entry.size;
      node->modified = entry.modified;
      node->identity = entry.identity;
      node->parent = folder;
      // Each entry also takes its parent's flag, so hiding a folder hides everything below it.
      node->inIso = !Matches(source, options.hidden, path) && folder->inIso;
      node->inUdf = !Matches(source, options.hiddenUdf, path) && folder->inUdf;
      // Noted only where the parent is in both trees, so the contents of a hidden folder add no
      // notes of their own.
      if (folder->inIso && folder->inUdf && !node->inIso && !node->inUdf)
        progress.Note("Hinweis: ausgeblendet: " + source.HostPath(path));
      folder->children.push_back(node);
    });
    folder->children.shrink_to_fit();
    std::sort(folder->children.begin(), folder->children.end(),
              [](const Node* a, const Node* b) { return a->Name() < b->Name(); });
    // Pushed in reverse, so that the stack gives the folders back in name order.
    for (auto child = std::make_reverse_iterator(folder->children.end());
         child != std::make_reverse_iterator(folder->children.begin()); ++child)
      if ((*child)->directory) pending.push_back(*child);
  }
  if (options.boot.empty()) return;

  Node& root = *image.root;
  Node* catalog = &image.NewNode();
  catalog->SetName(options.catalog);
  catalog->bootCatalog = true;
  catalog->size = kSector;
  catalog->modified = image.now;
  catalog->parent = &root;
  catalog->inIso = !Matches(source, options.hidden, options.catalog);
  catalog->inUdf = !Matches(source, options.hiddenUdf, options.catalog);
  // Comes after the sort, so the catalog is the last of the root's entries at this point. A boot
  // entry that names it is found below and refused.
  root.children.push_back(catalog);

  for (const BootEntry& entry : options.boot) {
    Node* found = Find(source, root, entry.image);
    if (!found || found->directory || found->bootCatalog)
      throw WriterError(source.HostPath(Normalised(entry.image)), "Die Startdatei fehlt im Quellordner.");
    if (found->size == 0) throw WriterError(source.HostPath(found->Path()), "Die Startdatei ist leer.");
    image.bootImages.push_back(found);
  }
}

namespace {

ContentHash::Value HashOf(SourceTree& source, const Node& node, const ContentHash::Key& key,
                          std::vector<std::uint8_t>& buffer) {
  const std::string path = node.Path();
  auto file = source.Open(path, node.identity);
  ContentHash hash(key);
  std::uint64_t total = 0;
  for (;;) {
    const std::size_t got = file->Read(buffer.data(), buffer.size());
    if (got == 0) break;
    total += got;
    hash.Add(buffer.data(), got);
  }
  if (total != node.size)
    throw WriterError(source.HostPath(path), "Die Datei hat sich während des Schreibens verändert.");
  return hash.Finish();
}

// Compares in step. A read may return less than asked for, so b is read until it has as many bytes
// as a gave: 1,000 from a may take 600 and 400 from b. HashOf has checked both lengths before, so
// the end of a ends the comparison.
bool SameContent(SourceTree& source, const Node& a, const Node& b, std::vector<std::uint8_t>& bufferA,
                 std::vector<std::uint8_t>& bufferB) {
  auto fileA = source.Open(a.Path(), a.identity);
  auto fileB = source.Open(b.Path(), b.identity);
  for (;;) {
    const std::size_t gotA = fileA->Read(bufferA.data(), bufferA.size());
    std::size_t gotB = 0;
    while (gotB < gotA) {
      const std::size_t more = fileB->Read(bufferB.data() + gotB, gotA - gotB);
      if (more == 0) break;
      gotB += more;
    }
    if (gotA != gotB || std::memcmp(bufferA.data(), bufferB.data(), gotA) != 0) return false;
    if (gotA == 0) return true;
  }
}

}  // namespace

void FindDuplicates(Image& image, SourceTree& source) {
  std::vector<Node*> files;
  std::vector<Node*> folders{image.root};
  while (!folders.empty()) {
    Node* folder = folders.back();
    folders.pop_back();
    for (Node* child : folder->children) {
      if (child->directory)
        folders.push_back(child);
      else if (!child->bootCatalog && child->size > 0 && (child->inIso || child->inUdf))
        files.push_back(child);
    }
  }
  // Files of one size side by side, each run in the tree's order: one list for them all.
  std::stable_sort(files.begin(), files.end(), [](const Node* a, const Node* b) { return a->size < b->size; });
  std::vector<std::uint8_t> bufferA(1 << 20), bufferB(1 << 20);
  const ContentHash::Key key = ContentHash::RandomKey();
  std::vector<std::pair<ContentHash::Value, Node*>> hashed;
  for (std::size_t start = 0, end; start < files.size(); start = end) {
    end = start + 1;
    while (end < files.size() && files[end]->size == files[start]->size) ++end;
    if (end - start < 2) continue;  // a file without a twin of its size is not read here
    hashed.clear();
    for (std::size_t i = start; i < end; ++i) hashed.emplace_back(HashOf(source, *files[i], key, bufferA), files[i]);
    // Each file is compared with the first file of its hash only: a file that differs from
    // it despite the equal hash keeps its own data, so no content costs more than one
    // comparison.
    std::stable_sort(hashed.begin(), hashed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // first starts a run of equal hashes and is never a duplicate itself, so one step through
    // sameContentAs reaches the node that owns the data. With hashes X X Y Y, entry 1 is compared
    // with 0, entry 2 becomes first and entry 3 is compared with 2.
    for (std::size_t i = 1, first = 0; i < hashed.size(); ++i) {
      if (hashed[i].first != hashed[first].first) {
        first = i;
        continue;
      }
      if (SameContent(source, *hashed[first].second, *hashed[i].second, bufferA, bufferB))
        hashed[i].second->sameContentAs = hashed[first].second;
    }
  }
}

}  // namespace isowriter
