#pragma once
// A buffer on a 4096-byte boundary, as writes and reads past the cache want it (on Windows a
// disk opened unbuffered, natively O_DIRECT).
#include <cstddef>
#include <cstdint>
#include <new>

namespace usbwriter {

struct AlignedBuffer {
  explicit AlignedBuffer(std::size_t size)
      : data(static_cast<std::uint8_t*>(::operator new(size, std::align_val_t(kAlignment)))), size(size) {}
  ~AlignedBuffer() { ::operator delete(data, std::align_val_t(kAlignment)); }
  AlignedBuffer(const AlignedBuffer&) = delete;
  AlignedBuffer& operator=(const AlignedBuffer&) = delete;
  static constexpr std::size_t kAlignment = 4096;
  std::uint8_t* data;
  std::size_t size;
};

}  // namespace usbwriter
