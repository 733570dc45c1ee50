#pragma once
// The runs of a buffer that must reach a new, sparse image file: blocks of zeros are left
// out (a new file reads as zeros already), neighbouring blocks with data are joined into one
// write. Both front ends' image targets write through it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace usbwriter {

inline bool AllZero(const std::uint8_t* data, std::size_t size) {
  return size == 0 || (data[0] == 0 && std::memcmp(data, data + 1, size - 1) == 0);
}

// Calls put(at, length) for each run to write; with skipZeros false, once for the whole buffer.
template <typename Put>
void ForEachDataRun(const std::uint8_t* data, std::size_t size, bool skipZeros, Put&& put) {
  constexpr std::size_t kBlock = 64 * 1024;
  std::size_t at = 0;
  while (at < size) {
    std::size_t run = std::min(kBlock, size - at);
    if (skipZeros && AllZero(data + at, run)) {
      at += run;
      continue;
    }
    while (at + run < size) {
      const std::size_t more = std::min(kBlock, size - at - run);
      if (skipZeros && AllZero(data + at + run, more)) break;
      run += more;
    }
    put(at, run);
    at += run;
  }
}

}  // namespace usbwriter
