// The content hash against the published SipHash-2-4 vectors (key 00..0f), fed whole and in
// pieces that split its 8-byte words.
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "isowriter/content_hash.h"

namespace isowriter {
namespace {

// The key bytes 00 to 0f read as two little-endian words: byte 00 is the lowest of the first word,
// byte 08 the lowest of the second.
const ContentHash::Key kKey = {0x0706050403020100ull, 0x0f0e0d0c0b0a0908ull};

std::vector<std::uint8_t> Counting(std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  std::iota(bytes.begin(), bytes.end(), 0);
  return bytes;
}

TEST(ContentHash, GivesThePublishedValuesWhateverThePieces) {
  const struct {
    std::size_t size;
    bool wide;
    ContentHash::Value value;
  } cases[] = {
      {15, false, {0xa129ca6149be45e5ull, 0}},
      {0, true, {0xe6a825ba047f81a3ull, 0x930255c71472f66dull}},
  };
  for (const auto& c : cases) {
    const std::vector<std::uint8_t> message = Counting(c.size);
    // For 15 bytes, pieces of 3 put bytes 6 to 8 across the end of the first word, pieces of 8
    // leave a tail of 7, and 64 hands over everything at once.
    for (std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{8}, std::size_t{64}}) {
      ContentHash hash(kKey, c.wide);
      // The empty message never enters this loop, so its value comes from Finish without an Add.
      for (std::size_t at = 0; at < message.size(); at += piece)
        hash.Add(message.data() + at, std::min(piece, message.size() - at));
      EXPECT_EQ(hash.Finish(), c.value) << c.size << " bytes in pieces of " << piece;
    }
  }
}

TEST(ContentHash, EachRunDrawsItsOwnKey) {
  EXPECT_NE(ContentHash::RandomKey(), ContentHash::RandomKey());
  const std::vector<std::uint8_t> message = Counting(100);
  // The message is the same for both, so only the keys can make the results differ.
  ContentHash a(ContentHash::RandomKey()), b(ContentHash::RandomKey());
  a.Add(message.data(), message.size());
  b.Add(message.data(), message.size());
  EXPECT_NE(a.Finish(), b.Finish());
}

}  // namespace
}  // namespace isowriter
