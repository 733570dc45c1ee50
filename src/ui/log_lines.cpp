/*
 * Packs lines back to back into chunks, in one byte a character where that suffices, and finds
 * them again by their end offsets. Append writes behind the last chunk's size and then records the
 * new end with the width flag. Starts are not stored: a line begins where the one before it ends,
 * or at 0 if it is its chunk's first. Find decodes this for both Length and Line.
 */
#include "ui/log_lines.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace ui {

void LogLines::Append(std::wstring_view line) {
  // A wide line of kMaxLength takes 2^31 - 2 bytes, so its end still leaves bit 31 free for kWide.
  line = line.substr(0, kMaxLength);
  // Most lines are narrow: they are copied byte by byte at once, and only a line that turns
  // out to hold a wider character is copied again.
  size_t bytes = line.size();
  if (chunks_.empty() || chunks_.back().capacity - chunks_.back().size < bytes) AddChunk(bytes);
  unsigned char* at = chunks_.back().bytes.get() + chunks_.back().size;
  unsigned bits = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    bits |= static_cast<unsigned>(line[i]);
    at[i] = static_cast<unsigned char>(line[i]);
  }
  const bool wide = bits > 0xFF;
  if (wide) {
    bytes = line.size() * sizeof(wchar_t);
    // The narrow copy lies beyond size and is simply overwritten or left behind, since size grows
    // only below.
    if (chunks_.back().capacity - chunks_.back().size < bytes) AddChunk(bytes);
    at = chunks_.back().bytes.get() + chunks_.back().size;
    std::memcpy(at, line.data(), bytes);
  }
  if (count_ % kEndsPerBlock == 0) ends_.emplace_back(new uint32_t[kEndsPerBlock]);
  Chunk& chunk = chunks_.back();
  chunk.size += bytes;
  ends_.back()[count_ % kEndsPerBlock] = static_cast<uint32_t>(chunk.size) | (wide ? kWide : 0);
  ++count_;
}

void LogLines::AddChunk(size_t bytes) {
  Chunk chunk;
  chunk.capacity = std::max(kChunkBytes, bytes);
  chunk.bytes.reset(new unsigned char[chunk.capacity]);
  chunk.firstLine = count_;
  chunks_.push_back(std::move(chunk));
}

LogLines::Place LogLines::Find(size_t index) const {
  if (index >= count_) throw std::out_of_range("LogLines: no such line");
  // Picks the last chunk whose firstLine is not above index. A wide line of 600,000 characters can
  // add two chunks with the same firstLine, the first left empty; this takes the second, which
  // holds the text.
  const auto after = std::upper_bound(chunks_.begin(), chunks_.end(), index,
                                      [](size_t line, const Chunk& chunk) { return line < chunk.firstLine; });
  const Chunk& chunk = *(after - 1);
  auto endOf = [this](size_t line) { return ends_[line / kEndsPerBlock][line % kEndsPerBlock]; };
  const uint32_t end = endOf(index);
  // The flag of the line before must be masked off. Ends of 5 and 11 | kWide give start 5 and 6
  // bytes, so 3 wide characters.
  const size_t start = index == chunk.firstLine ? 0 : (endOf(index - 1) & ~kWide);
  const bool wide = (end & kWide) != 0;
  const size_t bytes = (end & ~kWide) - start;
  return {chunk.bytes.get() + start, wide ? bytes / sizeof(wchar_t) : bytes, wide};
}

size_t LogLines::Length(size_t index) const { return Find(index).length; }

std::wstring LogLines::Line(size_t index) const {
  const Place place = Find(index);
  std::wstring line(place.length, L'\0');
  if (place.wide) {
    // Wide text may start at an odd offset, so it is copied as bytes and not read through a
    // wchar_t pointer.
    std::memcpy(line.data(), place.bytes, place.length * sizeof(wchar_t));
  } else {
    std::copy(place.bytes, place.bytes + place.length, line.begin());
  }
  return line;
}

void LogLines::Clear() {
  // Swapping gives back the vectors' own storage too, which clear() would keep.
  std::vector<Chunk>().swap(chunks_);
  std::vector<std::unique_ptr<uint32_t[]>>().swap(ends_);
  count_ = 0;
}

}  // namespace ui
