#pragma once
// What a folder gains while a program writes into it, summed on a thread of its own: a
// large folder takes seconds to walk, and the window must answer meanwhile.
#include <memory>
#include <optional>
#include <string>

#include "exec/unpack_progress.h"

namespace exec {

class FolderGrowth {
 public:
  // Starts the first walk at once: what the folder holds then does not count as growth.
  explicit FolderGrowth(std::wstring folder);
  // Tells a walk still running to stop and does not wait for it: a listing of a large
  // folder can take a good part of a second before it looks again.
  ~FolderGrowth();
  FolderGrowth(const FolderGrowth&) = delete;
  FolderGrowth& operator=(const FolderGrowth&) = delete;

  // Starts a new walk unless one is still running; never waits.
  void Sample();
  // What the last finished walk found more than the first, in length and in room on disk;
  // nothing until a walk after the first has finished.
  std::optional<FolderGain> Gained();

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;  // also held by the walking thread until it ends
};

}  // namespace exec
