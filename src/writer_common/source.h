#pragma once
// What a writer needs from the machine it runs on to read its source folder: the folder's
// entries and contents, and where to report progress. Each front end (Windows, POSIX)
// provides the source tree; the ISO writer and the stick writer both read through it.
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace writer {

// A failure that ends the run: which file (or folder), and why, in German.
struct WriterError : std::runtime_error {
  WriterError(std::string file, std::string reason)
      : std::runtime_error(reason), file(std::move(file)), reason(std::move(reason)) {}
  // A failure of a folder as a whole (its entries, its listing): the message names it as one.
  static WriterError InFolder(std::string folder, std::string reason) {
    WriterError error(std::move(folder), std::move(reason));
    error.folder = true;
    return error;
  }
  std::string file;    // as the user knows it (host path), may be empty
  std::string reason;
  bool folder = false;  // `file` is a folder
};

// An entry as the file system knows it when it is listed (device and inode; volume serial
// number and file index): what is opened later must be that entry, not whatever took its
// name since (a link out of the folder, a junction, another file).
struct EntryIdentity {
  std::uint64_t volume = 0, file = 0;
  bool known = false;
  bool viaLink = false;  // listed through a link to a file inside the folder: the link is followed
  bool Same(std::uint64_t otherVolume, std::uint64_t otherFile) const {
    return !known || (volume == otherVolume && file == otherFile);
  }
};

struct SourceEntry {
  std::string name;  // UTF-8
  bool directory = false;
  std::uint64_t size = 0;
  std::int64_t modified = 0;  // seconds since 1970-01-01 UTC
  EntryIdentity identity;
};

class SourceFile {
 public:
  virtual ~SourceFile() = default;
  // Up to `size` bytes; 0 at the end. Throws WriterError on a read failure.
  virtual std::size_t Read(std::uint8_t* buffer, std::size_t size) = 0;
  // Exactly `size` bytes from `offset` (the stick writer's WIM split reads its source out of
  // order); false when they cannot all be read (or the file cannot be read so).
  virtual bool ReadAt(std::uint64_t /*offset*/, void* /*buffer*/, std::size_t /*size*/) { return false; }
};

// Paths handed in are relative to the source folder, '/'-separated, "" for the folder itself.
class SourceTree {
 public:
  virtual ~SourceTree() = default;
  // Hands each entry of the folder to `take` as it is read, in no particular order: a
  // folder of any size is never held as a list. Links, devices and the writer's own output
  // are handled by the front end's rules (see posix_tree.h, windows_tree.h). `listed` is the
  // folder's identity from its parent's listing (nothing for the source folder itself).
  // A folder or file that is no longer the entry listed (swapped for a link, a junction or
  // another entry) stops the run (WriterError "... wurde während des Schreibens ersetzt.")
  // before a byte of it is read.
  virtual void List(const std::string& folder, const EntryIdentity& listed,
                    const std::function<void(SourceEntry&&)>& take) = 0;
  virtual std::unique_ptr<SourceFile> Open(const std::string& file, const EntryIdentity& listed) = 0;
  // The path as the user would write it, for messages.
  virtual std::string HostPath(const std::string& path) const = 0;
  // The path as the tree itself opens it (on Windows an extended-length path, so a path
  // beyond 260 characters works), for a program that is handed the file.
  virtual std::string OpenedPath(const std::string& path) const { return HostPath(path); }
  // The folder's own modification time.
  virtual std::int64_t RootModified() = 0;
  // Whether two names (or paths) name the same entry, as the file system finds names: the
  // Windows build ignores case; the names written stay as they are on disk.
  virtual bool SameName(std::string_view a, std::string_view b) const { return a == b; }
};

class ProgressSink {
 public:
  virtual ~ProgressSink() = default;
  // Called as file data is written; `done` and `total` count bytes of file data.
  virtual void FileData(std::uint64_t done, std::uint64_t total) = 0;
  // A remark for the log ("Hinweis: ...").
  virtual void Note(const std::string& text) = 0;
};

// What is wrong with a name as the source listed it, checked before a writer takes it; each
// writer says it in its own words.
enum class EntryNameFault {
  kNone,
  kNotAName,  // empty, "." or "..", or with "/" or NUL
  kNotUtf8,
};
EntryNameFault FindEntryNameFault(std::string_view name);

}  // namespace writer
