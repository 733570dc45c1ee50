#include <algorithm>
#include <cstring>
#include <map>

#include "isowriter/content_hash.h"
#include "isowriter/image_tree.h"
#include "isowriter/names.h"

namespace isowriter {
namespace {

std::string Normalised(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  while (path.rfind("./", 0) == 0) path.erase(0, 2);
  while (!path.empty() && path.front() == '/') path.erase(0, 1);
  return path;
}

// A hide entry names one entry by its path from the source folder: "boot.catalog" is the
// catalog in the root, never a file of that name somewhere deeper.
bool Matches(const SourceTree& source, const std::vector<std::string>& patterns, const Node& node) {
  for (const std::string& pattern : patterns)
    if (source.SameName(Normalised(pattern), node.path)) return true;
  return false;
}

std::string ChildPath(const Node& folder, const std::string& name) {
  return folder.path.empty() ? name : folder.path + "/" + name;
}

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
    for (auto& child : at->children)
      if (child->name == part || (!next && source.SameName(child->name, part))) next = child.get();
    at = next;
  }
  return at;
}

}  // namespace

Image::~Image() {
  // Taken apart level by level: a tree of any depth must not recurse in its destructors.
  std::vector<std::unique_ptr<Node>> nodes;
  if (root) nodes.push_back(std::move(root));
  for (std::size_t i = 0; i < nodes.size(); ++i)
    for (auto& child : nodes[i]->children) nodes.push_back(std::move(child));
}

void BuildTree(Image& image, SourceTree& source, ProgressSink& progress) {
  const Options& options = image.options;
  image.root = std::make_unique<Node>();
  image.root->directory = true;
  image.root->modified = source.RootModified();
  std::vector<Node*> pending{image.root.get()};
  while (!pending.empty()) {
    Node* folder = pending.back();
    pending.pop_back();
    std::vector<SourceEntry> entries = source.List(folder->path);
    std::sort(entries.begin(), entries.end(),
              [](const SourceEntry& a, const SourceEntry& b) { return a.name < b.name; });
    for (SourceEntry& entry : entries) {
      const std::string path = ChildPath(*folder, entry.name);
      if (entry.name.empty() || entry.name == "." || entry.name == ".." ||
          entry.name.find_first_of(std::string("/\0", 2)) != std::string::npos || !DecodeUtf8(entry.name))
        throw WriterError(source.HostPath(path), "Der Name kann im Abbild nicht aufgezeichnet werden.");
      auto node = std::make_unique<Node>();
      node->name = std::move(entry.name);
      node->path = path;
      node->directory = entry.directory;
      node->size = entry.directory ? 0 : entry.size;
      node->modified = entry.modified;
      node->parent = folder;
      if (folder == image.root.get() && !options.boot.empty() && source.SameName(node->name, options.catalog))
        throw WriterError(source.HostPath(path),
                          "Der Name ist dem Startkatalog vorbehalten; die Datei kann nicht aufgenommen werden.");
      node->inIso = !Matches(source, options.hidden, *node) && folder->inIso;
      node->inUdf = !Matches(source, options.hiddenUdf, *node) && folder->inUdf;
      if (folder->inIso && folder->inUdf && !node->inIso && !node->inUdf)
        progress.Note("Hinweis: ausgeblendet: " + source.HostPath(path));
      if (node->directory) pending.push_back(node.get());
      folder->children.push_back(std::move(node));
    }
  }
  if (options.boot.empty()) return;

  Node& root = *image.root;
  auto catalog = std::make_unique<Node>();
  catalog->name = options.catalog;
  catalog->path = options.catalog;
  catalog->bootCatalog = true;
  catalog->size = kSector;
  catalog->modified = image.now;
  catalog->parent = &root;
  catalog->inIso = !Matches(source, options.hidden, *catalog);
  catalog->inUdf = !Matches(source, options.hiddenUdf, *catalog);
  root.children.push_back(std::move(catalog));

  for (const BootEntry& entry : options.boot) {
    const Node* found = Find(source, root, entry.image);
    if (!found || found->directory || found->bootCatalog)
      throw WriterError(source.HostPath(Normalised(entry.image)), "Die Startdatei fehlt im Quellordner.");
    if (found->size == 0) throw WriterError(source.HostPath(found->path), "Die Startdatei ist leer.");
    image.bootImages.push_back(found);
  }
}

namespace {

ContentHash::Value HashOf(SourceTree& source, const Node& node, const ContentHash::Key& key,
                          std::vector<std::uint8_t>& buffer) {
  auto file = source.Open(node.path);
  ContentHash hash(key);
  std::uint64_t total = 0;
  for (;;) {
    const std::size_t got = file->Read(buffer.data(), buffer.size());
    if (got == 0) break;
    total += got;
    hash.Add(buffer.data(), got);
  }
  if (total != node.size)
    throw WriterError(source.HostPath(node.path), "Die Datei hat sich während des Schreibens verändert.");
  return hash.Finish();
}

bool SameContent(SourceTree& source, const Node& a, const Node& b, std::vector<std::uint8_t>& bufferA,
                 std::vector<std::uint8_t>& bufferB) {
  auto fileA = source.Open(a.path);
  auto fileB = source.Open(b.path);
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
  std::vector<Node*> folders{image.root.get()};
  while (!folders.empty()) {
    Node* folder = folders.back();
    folders.pop_back();
    for (auto& child : folder->children) {
      if (child->directory)
        folders.push_back(child.get());
      else if (!child->bootCatalog && child->size > 0 && (child->inIso || child->inUdf))
        files.push_back(child.get());
    }
  }
  std::map<std::uint64_t, std::vector<Node*>> bySize;
  for (Node* file : files) bySize[file->size].push_back(file);
  std::vector<std::uint8_t> bufferA(1 << 20), bufferB(1 << 20);
  const ContentHash::Key key = ContentHash::RandomKey();
  for (auto& [size, group] : bySize) {
    if (group.size() < 2) continue;  // a file without a twin of its size is not read here
    std::sort(group.begin(), group.end(), [](const Node* a, const Node* b) { return a->path < b->path; });
    // Each file is compared with the first file of its hash only: a file that differs from
    // it despite the equal hash keeps its own data, so no content costs more than one
    // comparison.
    std::map<ContentHash::Value, Node*> firstOfHash;
    for (Node* file : group) {
      const auto [first, isNew] = firstOfHash.emplace(HashOf(source, *file, key, bufferA), file);
      if (!isNew && SameContent(source, *first->second, *file, bufferA, bufferB)) file->sameContentAs = first->second;
    }
  }
}

}  // namespace isowriter
