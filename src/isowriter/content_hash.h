#pragma once
// A keyed 128-bit hash of file contents (SipHash-2-4 with its 128-bit output), for telling
// files of equal size apart before they are compared byte for byte. The key is drawn anew
// for each run, so contents cannot be made to collide in advance.
#include <array>
#include <cstddef>
#include <cstdint>

namespace isowriter {

class ContentHash {
 public:
  using Key = std::array<std::uint64_t, 2>;
  using Value = std::array<std::uint64_t, 2>;

  explicit ContentHash(const Key& key, bool wide = true);
  void Add(const std::uint8_t* data, std::size_t size);
  // The 128-bit value; with wide = false only the first word is set (the 64-bit form).
  Value Finish();

  static Key RandomKey();

 private:
  void Compress(std::uint64_t word);
  void Rounds(int count);

  std::uint64_t v_[4];
  std::uint8_t tail_[8] = {};
  std::size_t tailSize_ = 0;
  std::uint64_t length_ = 0;
  bool wide_;
};

}  // namespace isowriter
