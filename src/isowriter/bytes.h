#pragma once
// The ISO writer's byte buffers and where large structures are handed; its records are the
// writers' shared ones (writer_common/bytes.h).
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "writer_common/bytes.h"

namespace isowriter {

using Bytes = std::vector<std::uint8_t>;

// Where structures too large to hold whole (a folder of 200,000 entries) are handed, in
// order, as they are made.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  virtual void Append(const std::uint8_t* data, std::size_t size) = 0;
  void Append(const Bytes& bytes) { Append(bytes.data(), bytes.size()); }
};

using writer::ReadLe16;
using writer::ReadLe32;
using writer::Record;

}  // namespace isowriter
