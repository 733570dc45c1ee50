#include "exec/unpack_progress.h"

#include <algorithm>

namespace exec {

std::optional<int> UnpackPercent(const UnpackSignals& signals, unsigned long long expectedBytes) {
  if (expectedBytes == 0) return std::nullopt;
  unsigned long long done = 0;
  if (signals.bytesRead > 0) {
    done = signals.bytesRead;
  } else if (signals.gained) {
    // Data written fills both the length and the room; either alone can run ahead.
    done = std::min(signals.gained->length, signals.gained->allocated);
  } else {
    return std::nullopt;
  }
  if (done >= expectedBytes) return 99;
  // done * 100 would overflow only for sizes beyond 2^64 / 100; there a hundredth of the
  // image is exact enough.
  const unsigned long long percent = done <= ~0ull / 100 ? done * 100 / expectedBytes : done / (expectedBytes / 100);
  return static_cast<int>(std::min<unsigned long long>(99, percent));
}

}  // namespace exec
