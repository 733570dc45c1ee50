/*
 * Measures a folder repeatedly on a detached thread and reports the difference between the first
 * and the latest sum. Owner and thread share one state block through a shared_ptr, so it stays
 * alive if a walk is still running when the owner is destroyed. Sample sets a request and wakes
 * the thread; Gained reads the finished sums under the same mutex.
 */
#include "exec/folder_growth.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/folder_tree.h"

namespace exec {

struct FolderGrowth::Shared {
  std::wstring folder;
  std::mutex lock;
  std::condition_variable wake;
  bool requested = true;  // the first walk
  bool walking = false;
  std::optional<platform::FolderSize> first;
  std::optional<platform::FolderSize> last;
  std::atomic<bool> stop{false};

  void Walk() {
    for (;;) {
      {
        std::unique_lock<std::mutex> hold(lock);
        wake.wait(hold, [this] { return requested || stop; });
        if (stop) return;
        requested = false;
        walking = true;
      }
      // Runs without the mutex, so Sample and Gained do not wait for the walk.
      const platform::FolderSize bytes = platform::FolderBytes(folder, &stop);
      std::lock_guard<std::mutex> hold(lock);
      walking = false;
      // A stopped walk may have summed only part of the folder, so its figure is dropped.
      if (stop) return;
      if (!first) first = bytes;
      else last = bytes;
    }
  }
};

FolderGrowth::FolderGrowth(std::wstring folder) : shared_(std::make_shared<Shared>()) {
  shared_->folder = std::move(folder);
  std::thread([shared = shared_] { shared->Walk(); }).detach();
}

FolderGrowth::~FolderGrowth() {
  {
    std::lock_guard<std::mutex> hold(shared_->lock);
    // Set under the mutex, so the thread cannot miss it between testing its condition and falling
    // asleep.
    shared_->stop = true;
  }
  shared_->wake.notify_one();
}

void FolderGrowth::Sample() {
  {
    std::lock_guard<std::mutex> hold(shared_->lock);
    if (shared_->walking || shared_->requested) return;
    shared_->requested = true;
  }
  shared_->wake.notify_one();
}

std::optional<FolderGain> FolderGrowth::Gained() {
  std::lock_guard<std::mutex> hold(shared_->lock);
  if (!shared_->first || !shared_->last) return std::nullopt;
  // The figures are unsigned: a folder that shrank from 10 to 4 gives 0, not a huge wrapped
  // number.
  const auto gain = [](unsigned long long now, unsigned long long then) { return now > then ? now - then : 0; };
  return FolderGain{gain(shared_->last->length, shared_->first->length),
                    gain(shared_->last->allocated, shared_->first->allocated)};
}

}  // namespace exec
