// The UTF-8 decoder and encoder: any bytes decode, what they decode to encodes and decodes
// to itself, and valid text comes back byte for byte.
#include <string_view>

#include "fuzz_input.h"

namespace {

// Well-formed UTF-8 by the standard's table, written apart from the decoder.
bool WellFormed(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    size_t n = 0;
    unsigned char lo = 0x80, hi = 0xBF;
    if (c < 0x80) n = 0;
    else if (c >= 0xC2 && c <= 0xDF) n = 1;
    else if (c == 0xE0) n = 2, lo = 0xA0;
    else if (c >= 0xE1 && c <= 0xEC) n = 2;
    else if (c == 0xED) n = 2, hi = 0x9F;
    else if (c >= 0xEE && c <= 0xEF) n = 2;
    else if (c == 0xF0) n = 3, lo = 0x90;
    else if (c >= 0xF1 && c <= 0xF3) n = 3;
    else if (c == 0xF4) n = 3, hi = 0x8F;
    else return false;
    if (i + n >= s.size()) return false;  // cut off by the end
    for (size_t k = 1; k <= n; ++k) {
      const unsigned char cc = static_cast<unsigned char>(s[i + k]);
      if (k == 1 ? (cc < lo || cc > hi) : (cc < 0x80 || cc > 0xBF)) return false;
    }
    i += n + 1;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::wstring text = platform::FromUtf8(bytes);
  fuzz::Check(text.size() <= bytes.size(), "more characters than bytes");
  const std::string encoded = platform::ToUtf8(text);
  fuzz::Check(platform::FromUtf8(encoded) == text, "decoded text does not survive encoding");
  if (WellFormed(bytes)) fuzz::Check(encoded == bytes, "well-formed UTF-8 did not come back byte for byte");
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] != 0xFFFD) fuzz::Check(text[i] <= 0x10FFFF, "a code point beyond Unicode");
  return 0;
}
