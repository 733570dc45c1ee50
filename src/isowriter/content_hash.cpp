/*
 * Computes a keyed SipHash-2-4 over data that arrives in pieces, giving 64 bits or, when wide,
 * 128. Add mixes in full 8-byte words and keeps the rest in tail_, so the way the data is split
 * does not change the result. Finish alters the state and must come once, last.
 */
#include "isowriter/content_hash.h"

#include <random>

#include "writer_common/bytes.h"

namespace isowriter {
namespace {

std::uint64_t Rotate(std::uint64_t x, int bits) { return (x << bits) | (x >> (64 - bits)); }

std::uint64_t LittleEndian(const std::uint8_t* bytes) { return writer::ReadLe(bytes, 8); }

}  // namespace

ContentHash::ContentHash(const Key& key, bool wide) : wide_(wide) {
  v_[0] = key[0] ^ 0x736f6d6570736575ull;
  v_[1] = key[1] ^ 0x646f72616e646f6dull;
  v_[2] = key[0] ^ 0x6c7967656e657261ull;
  v_[3] = key[1] ^ 0x7465646279746573ull;
  if (wide_) v_[1] ^= 0xee;
}

void ContentHash::Rounds(int count) {
  for (int i = 0; i < count; ++i) {
    v_[0] += v_[1];
    v_[1] = Rotate(v_[1], 13) ^ v_[0];
    v_[0] = Rotate(v_[0], 32);
    v_[2] += v_[3];
    v_[3] = Rotate(v_[3], 16) ^ v_[2];
    v_[0] += v_[3];
    v_[3] = Rotate(v_[3], 21) ^ v_[0];
    v_[2] += v_[1];
    v_[1] = Rotate(v_[1], 17) ^ v_[2];
    v_[2] = Rotate(v_[2], 32);
  }
}

void ContentHash::Compress(std::uint64_t word) {
  v_[3] ^= word;
  Rounds(2);
  v_[0] ^= word;
}

// Between calls tail_ holds at most 7 bytes. Add of 5 and then 10 bytes: 3 complete the first
// word, 7 go to the tail.
void ContentHash::Add(const std::uint8_t* data, std::size_t size) {
  length_ += size;
  while (tailSize_ > 0 && tailSize_ < 8 && size > 0) {
    tail_[tailSize_++] = *data++;
    --size;
  }
  if (tailSize_ == 8) {
    Compress(LittleEndian(tail_));
    tailSize_ = 0;
  }
  for (; size >= 8; data += 8, size -= 8) Compress(LittleEndian(data));
  for (; size > 0; --size) tail_[tailSize_++] = *data++;
}

ContentHash::Value ContentHash::Finish() {
  // The length modulo 256 fills the top byte; up to 7 tail bytes fit below it without overlap.
  std::uint64_t last = (length_ & 0xFF) << 56;
  for (std::size_t i = 0; i < tailSize_; ++i) last |= static_cast<std::uint64_t>(tail_[i]) << (8 * i);
  Compress(last);
  v_[2] ^= wide_ ? 0xee : 0xff;
  Rounds(4);
  Value value{v_[0] ^ v_[1] ^ v_[2] ^ v_[3], 0};
  if (!wide_) return value;
  v_[1] ^= 0xdd;
  Rounds(4);
  value[1] = v_[0] ^ v_[1] ^ v_[2] ^ v_[3];
  return value;
}

ContentHash::Key ContentHash::RandomKey() {
  std::random_device device;
  std::uint64_t words[2];
  for (std::uint64_t& word : words) word = (static_cast<std::uint64_t>(device()) << 32) ^ device();
  return {words[0], words[1]};
}

}  // namespace isowriter
