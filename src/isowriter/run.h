#pragma once
// The writer's program logic, shared by the Windows and the POSIX front ends: reads the
// options, writes the image, reports progress and failures, and never leaves half an image.
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "isowriter/source.h"

namespace isowriter {

class OutputFile : public ImageOutput {
 public:
  // Writes what is still buffered and closes; throws WriterError when that fails.
  virtual void Close() = 0;
};

class Machine {
 public:
  virtual ~Machine() = default;
  // The source folder; entries that are the image file itself are left out of it.
  virtual std::unique_ptr<SourceTree> OpenSource(const std::string& folder, const std::string& image) = 0;
  virtual std::unique_ptr<OutputFile> CreateImage(const std::string& path) = 0;
  virtual void RemoveImage(const std::string& path) = 0;
  virtual void Out(const std::string& text) = 0;    // standard output, UTF-8
  virtual void Error(const std::string& text) = 0;  // standard error, UTF-8
  virtual std::int64_t Now() = 0;                   // seconds since 1970, UTC
  virtual double Seconds() = 0;                     // a steady clock
};

// Exit codes: 0 the image is complete, 1 it could not be written, 2 the command line was refused.
int RunWriter(const std::vector<std::string>& args, Machine& machine);

// " 12.34% done, estimate finish Sun Dec 13 20:01:02 2026"
std::string ProgressLine(double percent, const std::tm& finish);

}  // namespace isowriter
