#include "exec/unpack_progress.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using exec::FolderGain;
using exec::UnpackPercent;

constexpr unsigned long long kMB = 1024 * 1024;
constexpr unsigned long long kImage = 1000 * kMB;

TEST(UnpackProgress, TheSignalThatTellsTheTruthOnEachSystemIsTaken) {
  const struct {
    const char* what;
    unsigned long long bytesRead;
    std::optional<FolderGain> gained;
    unsigned long long expected;
    std::optional<int> percent;
  } cases[] = {
      // Windows: the read counter moves; NTFS may have given the file its room at once.
      {"counter, room given at once", 250 * kMB, FolderGain{kImage, kImage}, kImage, 25},
      {"counter before the folder was measured twice", 600 * kMB, std::nullopt, kImage, 60},
      {"counter with nothing written yet", 1, FolderGain{0, 0}, kImage, 0},
      // Wine: the counter stays 0; the room follows the data, the length does not.
      {"room grows, length set at once", 0, FolderGain{kImage, 300 * kMB}, kImage, 30},
      {"room rounded up past the length", 0, FolderGain{10 * kMB, 10 * kMB + 4096}, kImage, 1},
      {"length only (a folder of empty files)", 0, FolderGain{500 * kMB, 0}, kImage, 0},
      {"nothing measured yet", 0, std::nullopt, kImage, std::nullopt},
      // Never 100 before the end, never past it, and no image size to go by.
      {"counter past the image", 2 * kImage, FolderGain{0, 0}, kImage, 99},
      {"more written than the image holds", 0, FolderGain{3 * kImage, 3 * kImage}, kImage, 99},
      {"just short of the image", 0, FolderGain{kImage - 1, kImage - 1}, kImage, 99},
      {"no image size", 5 * kMB, FolderGain{kMB, kMB}, 0, std::nullopt},
      {"sizes near the limit of 64 bits", 1ull << 61, std::nullopt, 1ull << 62, 50},
  };
  for (const auto& c : cases) EXPECT_EQ(UnpackPercent({c.bytesRead, c.gained}, c.expected), c.percent) << c.what;
}

}  // namespace
