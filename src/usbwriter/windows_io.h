#pragma once
// Positioned reads and writes of a whole buffer on a disk or file handle, in pieces of at
// most 8 MiB (one call moves at most a DWORD's worth of bytes).
#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace usbwriter {

constexpr std::size_t kLargestTransfer = 8u << 20;

inline OVERLAPPED At(std::uint64_t offset) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return at;
}

// False, with GetLastError() telling why, when not every byte was read.
inline bool ReadAllAt(HANDLE handle, std::uint64_t offset, std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    const DWORD chunk = static_cast<DWORD>(std::min(size, kLargestTransfer));
    OVERLAPPED at = At(offset);
    DWORD got = 0;
    if (!ReadFile(handle, data, chunk, &got, &at) || got != chunk) return false;
    offset += chunk;
    data += chunk;
    size -= chunk;
  }
  return true;
}

// False, with GetLastError() telling why, when not every byte was written; a short write
// that Windows gives no reason for sets `shortWriteError`.
inline bool WriteAllAt(HANDLE handle, std::uint64_t offset, const std::uint8_t* data, std::size_t size,
                       DWORD shortWriteError) {
  while (size > 0) {
    const DWORD chunk = static_cast<DWORD>(std::min(size, kLargestTransfer));
    OVERLAPPED at = At(offset);
    DWORD put = 0;
    if (!WriteFile(handle, data, chunk, &put, &at)) return false;
    if (put != chunk) {  // a short write that succeeded: the last error says nothing of it
      SetLastError(shortWriteError);
      return false;
    }
    offset += chunk;
    data += chunk;
    size -= chunk;
  }
  return true;
}

}  // namespace usbwriter
