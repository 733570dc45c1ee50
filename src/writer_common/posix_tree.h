#pragma once
// The source folder on Linux and other POSIX systems (the writers' native builds for the
// tests, fuzzing and benchmarks), with the rules both writers share: a link to a file inside
// the folder is that file; links to folders, links out of the folder and devices are left
// out with a remark; the writer's own output is skipped or refused by its file identity,
// whatever path reached it.
#include <sys/types.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "writer_common/source.h"

namespace writer {

// A file as the file system knows it, whatever the path that reached it.
struct PosixIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  bool known = false;
};
// The identity of a regular file; unknown for anything else or a missing file.
PosixIdentity PosixIdentityOf(const std::string& path);

struct PosixExclusion {
  PosixIdentity identity;
  // Empty: the file is left out silently (an image being written). Otherwise the run
  // stops with this reason when the folder holds the file.
  std::string refusal;
};

std::unique_ptr<SourceTree> OpenPosixTree(const std::string& root, std::vector<PosixExclusion> exclusions,
                                          std::function<void(const std::string&)> note);

// A single file outside the source folder (a temporary file), read as a source file is.
std::unique_ptr<SourceFile> OpenPosixFile(const std::string& path);

// "<what> (<strerror(error)>)."
std::string PosixReason(const char* what, int error);

}  // namespace writer
