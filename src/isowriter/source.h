#pragma once
// What the ISO writer needs from the machine it runs on: the source folder (shared with the
// stick writer, see writer_common/source.h) and the image file it writes.
#include <cstddef>
#include <cstdint>

#include "writer_common/source.h"

namespace isowriter {

using writer::ProgressSink;
using writer::SourceEntry;
using writer::SourceFile;
using writer::SourceTree;
using writer::WriterError;

class ImageOutput {
 public:
  virtual ~ImageOutput() = default;
  // Throws WriterError when the bytes cannot be written (a full disk, for example).
  virtual void Write(const std::uint8_t* data, std::size_t size) = 0;
};

}  // namespace isowriter
