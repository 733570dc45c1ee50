#pragma once
// The text of a log, line by line, for logs of millions of lines. A line whose characters
// all lie below U+0100 takes one byte a character, any other two; each line costs four
// bytes more for where it ends. The text lies in chunks of about a megabyte that never move
// as the log grows (a growing buffer would be copied, and for a moment cost twice the log);
// a line never spans two chunks.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

class LogLines {
 public:
  // Characters of a line beyond this are not kept.
  static constexpr size_t kMaxLength = (size_t{1} << 30) - 1;

  void Append(std::wstring_view line);
  size_t Count() const { return count_; }
  // Both raise std::out_of_range for an index past the end.
  size_t Length(size_t index) const;
  std::wstring Line(size_t index) const;
  void Clear();

 private:
  static constexpr size_t kChunkBytes = size_t{1} << 20;
  static constexpr size_t kEndsPerBlock = size_t{1} << 16;
  static constexpr uint32_t kWide = uint32_t{1} << 31;  // two bytes a character, in the machine's order
  struct Chunk {
    std::unique_ptr<unsigned char[]> bytes;
    size_t size = 0, capacity = 0;
    size_t firstLine = 0;
  };
  struct Place {
    const unsigned char* bytes;
    size_t length;  // characters
    bool wide;
  };
  Place Find(size_t index) const;
  void AddChunk(size_t bytes);  // a chunk with room for at least bytes, for line count_ on

  std::vector<Chunk> chunks_;
  // For each line, where it ends in its chunk (in bytes), and kWide; in blocks, so that
  // nothing is copied as the log grows.
  std::vector<std::unique_ptr<uint32_t[]>> ends_;
  size_t count_ = 0;
};

}  // namespace ui
