#pragma once
// Turns a fuzzer's bytes into the values a harness needs. Built natively, never for Windows.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/utf8.h"

namespace fuzz {

// The bytes split at every 0 byte, each part read as UTF-8.
inline std::vector<std::wstring> Values(const uint8_t* data, size_t size) {
  std::vector<std::wstring> values;
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (;;) {
    const size_t cut = bytes.find('\0');
    values.push_back(platform::FromUtf8(bytes.substr(0, cut)));
    if (cut == std::string_view::npos) break;
    bytes.remove_prefix(cut + 1);
  }
  return values;
}

// Aborts with a message the fuzzer shows beside the input that caused it.
[[noreturn]] inline void Fail(const char* what) {
  __builtin_printf("finding: %s\n", what);
  __builtin_trap();
}

inline void Check(bool ok, const char* what) {
  if (!ok) Fail(what);
}

}  // namespace fuzz
