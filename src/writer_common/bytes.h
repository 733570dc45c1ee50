#pragma once
// Fixed-size on-disk records of both writers: little-, big- and both-endian numbers, padded
// strings. Every write is bounds-checked against the record it fills; the readers take
// little-endian numbers from bytes already known to be there.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace writer {

// Little-endian numbers of any width up to 8 bytes, where the caller knows the bytes are there.
inline std::uint64_t ReadLe(const std::uint8_t* p, std::size_t width) {
  std::uint64_t value = 0;
  for (std::size_t i = width; i-- > 0;) value = (value << 8) | p[i];
  return value;
}
inline void PutLe(std::uint8_t* p, std::size_t width, std::uint64_t value) {
  for (std::size_t i = 0; i < width; ++i) p[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

class Record {
 public:
  Record(std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  explicit Record(std::vector<std::uint8_t>& bytes) : data_(bytes.data()), size_(bytes.size()) {}

  std::uint8_t* Data() { return data_; }
  std::size_t Size() const { return size_; }
  Record Sub(std::size_t at, std::size_t size) {
    Check(at, size);
    return Record(data_ + at, size);
  }

  void U8(std::size_t at, unsigned value) {
    Check(at, 1);
    data_[at] = static_cast<std::uint8_t>(value);
  }
  void Le16(std::size_t at, unsigned value) { Le(at, value, 2); }
  void Le32(std::size_t at, std::uint32_t value) { Le(at, value, 4); }
  void Le64(std::size_t at, std::uint64_t value) { Le(at, value, 8); }
  void Be16(std::size_t at, unsigned value) { Be(at, value, 2); }
  void Be32(std::size_t at, std::uint32_t value) { Be(at, value, 4); }
  // ISO 9660 "both-byte orders": little-endian, then big-endian.
  void Both16(std::size_t at, unsigned value) {
    Le16(at, value);
    Be16(at + 2, value);
  }
  void Both32(std::size_t at, std::uint32_t value) {
    Le32(at, value);
    Be32(at + 4, value);
  }
  void Text(std::size_t at, std::string_view text) {
    Check(at, text.size());
    for (std::size_t i = 0; i < text.size(); ++i) data_[at + i] = static_cast<std::uint8_t>(text[i]);
  }
  // The text, then the filler up to the field's width.
  void Padded(std::size_t at, std::size_t width, std::string_view text, char filler = ' ') {
    Check(at, width);
    if (text.size() > width) text = text.substr(0, width);
    Text(at, text);
    for (std::size_t i = text.size(); i < width; ++i) data_[at + i] = static_cast<std::uint8_t>(filler);
  }
  void Copy(std::size_t at, const std::uint8_t* from, std::size_t size) {
    Check(at, size);
    for (std::size_t i = 0; i < size; ++i) data_[at + i] = from[i];
  }

 private:
  void Check(std::size_t at, std::size_t size) const {
    if (at > size_ || size > size_ - at) throw std::logic_error("record field out of range");
  }
  void Le(std::size_t at, std::uint64_t value, int width) {
    Check(at, width);
    PutLe(data_ + at, static_cast<std::size_t>(width), value);
  }
  void Be(std::size_t at, std::uint64_t value, int width) {
    Check(at, width);
    for (int i = 0; i < width; ++i) data_[at + i] = static_cast<std::uint8_t>(value >> (8 * (width - 1 - i)));
  }

  std::uint8_t* data_;
  std::size_t size_;
};

inline unsigned ReadLe16(const std::uint8_t* p) { return p[0] | (p[1] << 8); }
inline std::uint32_t ReadLe32(const std::uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline std::uint64_t ReadLe64(const std::uint8_t* p) {
  return ReadLe32(p) | (static_cast<std::uint64_t>(ReadLe32(p + 4)) << 32);
}

}  // namespace writer
