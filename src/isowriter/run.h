#pragma once
// The writer's program logic, shared by the Windows and the POSIX front ends: reads the
// options, writes the image, reports progress and failures, and never leaves half an image.
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "isowriter/source.h"
#include "writer_common/progress.h"

namespace isowriter {

// The image is written to a temporary file beside the output and takes the output's place
// only after its last byte: a run that fails or is cancelled leaves an older image as it was.
class OutputFile : public ImageOutput {
 public:
  // Writes what is still buffered, closes, and moves the file into the output's place;
  // throws WriterError when that fails.
  virtual void Commit() = 0;
  // Closes and removes the temporary file; never throws.
  virtual void Discard() = 0;
};

// "<output>.tmp": the temporary image. The ISO page removes it after "Abbrechen".
std::string TemporaryImagePath(const std::string& output);

class Machine : public writer::Console {
 public:
  // Creates the temporary image for `output` (a leftover of a killed run is replaced).
  virtual std::unique_ptr<OutputFile> CreateImage(const std::string& output) = 0;
  // The source folder, read after the temporary image exists. Its listing leaves out the
  // temporary image and refuses (WriterError) a file that is, by file identity, the
  // output: a source file must never be replaced by the image.
  virtual std::unique_ptr<SourceTree> OpenSource(const std::string& folder, const std::string& output) = 0;
  virtual std::uint64_t Microseconds() = 0;  // seconds since 1970, in microseconds
};

// Exit codes: 0 the image is complete, 1 it could not be written, 2 the command line was refused.
int RunWriter(const std::vector<std::string>& args, Machine& machine);

// " 12.34% done, estimate finish Sun Dec 13 20:01:02 2026"
using writer::ProgressLine;

}  // namespace isowriter
