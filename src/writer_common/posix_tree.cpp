/*
 * Reads a source folder through descriptors instead of repeated path lookups, so an entry swapped
 * between listing and opening is noticed. Listing a folder yields entries carrying device and
 * inode; the caller hands that identity back when it lists a subfolder or opens a file, and a
 * mismatch ends the run with a WriterError. The tree keeps the root descriptor for its lifetime
 * plus one descriptor for the folder last used, which listing and opening share. That shared state
 * changes on calls, so a tree is not made for use from several threads at once.
 */
#include "writer_common/posix_tree.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>

namespace writer {

std::string PosixReason(const char* what, int error) { return std::string(what) + " (" + std::strerror(error) + ")."; }

// stat follows links, so a path that is a link yields the identity of the file it leads to. A
// failure returns the default value with `known` false, which matches no entry.
PosixIdentity PosixIdentityOf(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return {};
  return {info.st_dev, info.st_ino, true};
}

namespace {

// An unknown identity matches nothing; without that test its zeros would be compared as if they
// were a real device and inode.
bool Is(const PosixIdentity& identity, const struct stat& info) {
  return identity.known && info.st_dev == identity.device && info.st_ino == identity.inode;
}

// Owns the descriptor it is given and closes it on destruction. The path serves only for messages.
class PosixFile : public SourceFile {
 public:
  PosixFile(int fd, std::string path, off_t size) : fd_(fd), path_(std::move(path)) {
    // Offset 0 with length 0 covers the whole file; the threshold is 1,048,576 bytes.
    if (size >= (1 << 20)) posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);  // worth a call for large files only
  }
  ~PosixFile() override { ::close(fd_); }
  // May return fewer bytes than asked for, so callers must loop until 0. A read interrupted by a
  // signal is repeated, not reported as a failure.
  std::size_t Read(std::uint8_t* buffer, std::size_t size) override {
    for (;;) {
      const ssize_t got = ::read(fd_, buffer, size);
      if (got >= 0) return static_cast<std::size_t>(got);
      if (errno != EINTR) throw WriterError(path_, PosixReason("Die Datei kann nicht gelesen werden", errno));
    }
  }
  // pread leaves the position used by Read untouched, so both can be mixed on one file. Short
  // reads are continued until `size` is used up.
  bool ReadAt(std::uint64_t offset, void* buffer, std::size_t size) override {
    auto* into = static_cast<std::uint8_t*>(buffer);
    while (size > 0) {
      const ssize_t got = ::pread(fd_, into, size, static_cast<off_t>(offset));
      if (got < 0 && errno == EINTR) continue;
      // Covers both an error and the end of the file. The buffer may already be partly filled by
      // then, so its contents count only after true.
      if (got <= 0) return false;
      into += got;
      offset += static_cast<std::uint64_t>(got);
      size -= static_cast<std::size_t>(got);
    }
    return true;
  }

 private:
  int fd_;
  std::string path_;
};

const char* const kFileReplaced = "Die Datei wurde während des Schreibens ersetzt.";
const char* const kFolderReplaced = "Der Ordner wurde während des Schreibens ersetzt.";

EntryIdentity IdentityOf(const struct stat& info, bool viaLink) {
  return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino), true, viaLink};
}

class PosixTree : public SourceTree {
 public:
  // Failures are kept, not thrown: without a real path InsideRoot refuses every link, and without
  // a root descriptor RootModified throws.
  PosixTree(std::string root, std::vector<PosixExclusion> exclusions, std::function<void(const std::string&)> note)
      : root_(std::move(root)), exclusions_(std::move(exclusions)), note_(std::move(note)) {
    char* real = ::realpath(root_.c_str(), nullptr);
    if (real) {
      realRoot_ = real;
      std::free(real);
    }
    // The folder the user named (a link to it is fine); everything below is opened from it.
    rootFd_ = ::open(root_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  }
  ~PosixTree() override {
    // Never the same descriptor as rootFd_, because FolderFd returns the root without storing it
    // here, so neither is closed twice.
    if (folderFd_ >= 0) ::close(folderFd_);
    if (rootFd_ >= 0) ::close(rootFd_);
  }

  void List(const std::string& folder, const EntryIdentity& listed,
            const std::function<void(SourceEntry&&)>& take) override {
    const std::string path = Full(folder);
    // fdopendir takes over its descriptor and closedir closes it. The duplicate lets the folder's
    // own descriptor stay open for the files opened next, and keeps this listing valid if `take`
    // makes the tree move to another folder.
    const int fd = ::dup(FolderFd(folder, listed));
    DIR* dir = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (!dir) {
      // Saved first, since close may overwrite errno.
      const int error = errno;
      if (fd >= 0) ::close(fd);
      throw WriterError::InFolder(path, PosixReason("Der Ordner kann nicht gelesen werden", error));
    }
    ::rewinddir(dir);  // the copy shares its position with the folder's own descriptor
    try {
      while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        // An empty result means the entry was left out; names are looked up relative to the open
        // folder, not through its path.
        if (auto found = Entry(::dirfd(dir), path + "/" + name, name)) take(std::move(*found));
      }
    } catch (...) {
      ::closedir(dir);
      throw;
    }
    ::closedir(dir);
  }
  std::unique_ptr<SourceFile> Open(const std::string& file, const EntryIdentity& listed) override {
    const std::string path = Full(file);
    // "sources/boot.wim" becomes folder "sources" and name "boot.wim"; "setup.exe" has no slash,
    // so its folder is empty and it is opened from the root descriptor.
    const std::size_t slash = file.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : file.substr(0, slash);
    const std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
    // Without blocking: a file swapped for a FIFO since the listing must not hang the run.
    // (For a regular file the flag changes nothing, so it stays.) A link is not followed
    // unless the listing took it as the file inside the folder it leads to.
    const int flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (listed.viaLink ? 0 : O_NOFOLLOW);
    // The empty identity lets FolderFd reuse the kept folder when consecutive files share it. An
    // entry listed through a link is opened by its full path, and the identity check below decides
    // whether the target is still the one listed.
    const int fd = listed.viaLink ? ::open(path.c_str(), flags) : ::openat(FolderFd(folder, {}), name.c_str(), flags);
    // ELOOP is how O_NOFOLLOW reports that the name is now a link.
    if (fd < 0 && errno == ELOOP) throw WriterError(path, kFileReplaced);
    if (fd < 0) throw WriterError(path, PosixReason("Die Datei kann nicht geöffnet werden", errno));
    struct stat info {};
    // Checked on the descriptor, not the path, so the file examined is the one read later.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
      ::close(fd);
      throw WriterError(path, "Die Datei ist keine gewöhnliche Datei mehr.");
    }
    if (!listed.Same(static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino))) {
      ::close(fd);
      throw WriterError(path, kFileReplaced);
    }
    // From here on the PosixFile closes the descriptor.
    return std::make_unique<PosixFile>(fd, path, info.st_size);
  }
  std::string HostPath(const std::string& path) const override { return Full(path); }
  // Also serves as the check that the source folder could be opened; see OpenPosixTree.
  std::int64_t RootModified() override {
    struct stat info {};
    if (rootFd_ < 0 || ::fstat(rootFd_, &info) != 0 || !S_ISDIR(info.st_mode))
      throw WriterError::InFolder(root_, "Der Quellordner fehlt oder ist kein Ordner.");
    return info.st_mtime;
  }

 private:
  // The folder opened from the source folder one name at a time, never through a link, and
  // checked to be the folder listed. The last one stays open: files come folder by folder.
  int FolderFd(const std::string& folder, const EntryIdentity& listed) {
    if (folder.empty()) return rootFd_;
    // A known identity skips this shortcut, so listing a folder walks the path afresh and compares
    // the result with the entry listed.
    if (folderFd_ >= 0 && folder == folderPath_ && !listed.known) {
      // Still the folder its path leads to: not renamed away, not swapped for a link.
      struct stat now {}, kept {};
      // Compares what the path leads to now with what the kept descriptor holds; device and inode
      // must both agree.
      if (::fstatat(rootFd_, folder.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0 || ::fstat(folderFd_, &kept) != 0 ||
          now.st_dev != kept.st_dev || now.st_ino != kept.st_ino)
        throw WriterError::InFolder(Full(folder), kFolderReplaced);
      return folderFd_;
    }
    if (folderFd_ >= 0) ::close(folderFd_);
    // Reset before the walk: if it throws, the destructor must not close the old number a second
    // time.
    folderFd_ = -1;
    int at = rootFd_;
    // For "a/b" the first round opens "a" from the root, the second opens "b" from "a" and closes
    // "a". Only the last descriptor survives.
    for (std::size_t start = 0;;) {
      const std::size_t slash = folder.find('/', start);
      const std::string name = folder.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
      const int next = ::openat(at, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      // Taken before the close below, which could change errno.
      const int error = errno;
      if (at != rootFd_) ::close(at);
      // A link or a non-folder in the place of a listed folder gives one of these two codes, so
      // they are reported as a replacement and not as a read failure.
      if (next < 0 && (error == ELOOP || error == ENOTDIR)) throw WriterError::InFolder(Full(folder), kFolderReplaced);
      if (next < 0) throw WriterError::InFolder(Full(folder), PosixReason("Der Ordner kann nicht gelesen werden", error));
      at = next;
      if (slash == std::string::npos) break;
      start = slash + 1;
    }
    struct stat info {};
    if (::fstat(at, &info) != 0 ||
        !listed.Same(static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino))) {
      ::close(at);
      throw WriterError::InFolder(Full(folder), kFolderReplaced);
    }
    // Stored only after the identity check, so the shortcut above cannot hand out a rejected
    // folder. The tree keeps ownership; callers must not close the result.
    folderFd_ = at;
    folderPath_ = folder;
    return at;
  }

  // Turns one directory name into an entry, or into nothing when the rules leave it out. The order
  // matters: links are resolved first, then exclusions apply, then the file type is checked.
  std::optional<SourceEntry> Entry(int folderFd, const std::string& child, const std::string& name) {
    struct stat info {};
    if (::fstatat(folderFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
      throw WriterError(child, PosixReason("Der Eintrag kann nicht gelesen werden", errno));
    const bool link = S_ISLNK(info.st_mode);
    if (link) {
      // A link to a file inside the source folder is taken as that file; links to folders
      // could loop, and a link out of the folder would put a file of the machine into the
      // image: both are left out.
      struct stat target {};
      if (::stat(child.c_str(), &target) != 0 || !S_ISREG(target.st_mode)) {
        note_("Hinweis: Verknüpfung ausgelassen: " + child);
        return std::nullopt;
      }
      if (!InsideRoot(child)) {
        note_("Hinweis: Verknüpfung aus dem Quellordner hinaus ausgelassen: " + child);
        return std::nullopt;
      }
      // Size, time and identity now describe the target, while `link` stays set and reaches the
      // entry as viaLink. The exclusions below therefore also catch a link to an excluded file.
      info = target;
    }
    for (const PosixExclusion& exclusion : exclusions_) {
      if (!Is(exclusion.identity, info)) continue;
      if (exclusion.refusal.empty()) return std::nullopt;
      throw WriterError(child, exclusion.refusal);
    }
    if (!S_ISDIR(info.st_mode) && !S_ISREG(info.st_mode)) {
      note_("Hinweis: Sonderdatei ausgelassen: " + child);
      return std::nullopt;
    }
    return SourceEntry{name, S_ISDIR(info.st_mode), static_cast<std::uint64_t>(info.st_size),
                       static_cast<std::int64_t>(info.st_mtime), IdentityOf(info, link)};
  }
  // Compares fully resolved paths, so links and ".." in the middle cannot disguise a target
  // outside.
  bool InsideRoot(const std::string& link) const {
    char* real = ::realpath(link.c_str(), nullptr);
    if (!real) return false;
    const std::string target = real;
    std::free(real);
    // The prefix must end at a separator: with root "/src", the target "/src2/a" matches the first
    // four characters but continues with "2" and is outside. A root of "/" already ends in its
    // separator.
    return !realRoot_.empty() && target.size() > realRoot_.size() && target.compare(0, realRoot_.size(), realRoot_) == 0 &&
           (realRoot_.back() == '/' || target[realRoot_.size()] == '/');
  }
  std::string Full(const std::string& relative) const {
    if (relative.empty()) return root_;
    return root_.back() == '/' ? root_ + relative : root_ + "/" + relative;
  }
  std::string root_;
  std::string realRoot_;
  std::vector<PosixExclusion> exclusions_;
  std::function<void(const std::string&)> note_;
  int rootFd_ = -1;
  // The folder last opened by FolderFd and its relative path; -1 when none is held.
  int folderFd_ = -1;
  std::string folderPath_;
};

}  // namespace

// Follows links and compares no identity, unlike Open of the tree. The size only decides whether
// the sequential hint is given.
std::unique_ptr<SourceFile> OpenPosixFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) throw WriterError(path, PosixReason("Die Datei kann nicht geöffnet werden", errno));
  struct stat info {};
  ::fstat(fd, &info);
  return std::make_unique<PosixFile>(fd, path, info.st_size);
}

std::unique_ptr<SourceTree> OpenPosixTree(const std::string& root, std::vector<PosixExclusion> exclusions,
                                          std::function<void(const std::string&)> note) {
  auto tree = std::make_unique<PosixTree>(root, std::move(exclusions), std::move(note));
  // Called for its check alone: it throws here when the folder is missing or is no folder, before
  // any listing starts.
  tree->RootModified();
  return tree;
}

}  // namespace writer
