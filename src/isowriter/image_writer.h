#pragma once
// Writes the whole image, front to back, in one pass over the output.
#include <cstdint>

#include "isowriter/options.h"
#include "isowriter/source.h"

namespace isowriter {

struct WriteSummary {
  std::uint32_t sectors = 0;
  std::uint32_t files = 0;       // every file in the image, empty ones too
  std::uint32_t duplicates = 0;  // of those, the ones that share another's data
};

// `now` in seconds since 1970; `stampMicroseconds` a finer clock for identifiers unique to
// the image.
WriteSummary WriteImage(const Options& options, SourceTree& source, ImageOutput& output, ProgressSink& progress,
                        std::int64_t now, std::uint64_t stampMicroseconds);

}  // namespace isowriter
