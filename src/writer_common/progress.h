#pragma once
// What both writers tell the user: progress as lines the log page reads (" 12.34% done,
// estimate finish ..."), remarks, and failures, through the console of the machine.
#include <cstdint>
#include <ctime>
#include <string>

#include "writer_common/source.h"

namespace writer {

class Console {
 public:
  virtual ~Console() = default;
  virtual void Out(const std::string& text) = 0;    // standard output, UTF-8
  virtual void Error(const std::string& text) = 0;  // standard error, UTF-8
  virtual std::int64_t Now() = 0;                   // seconds since 1970, UTC
  virtual double Seconds() = 0;                     // a steady clock
};

// " 12.34% done, estimate finish Sun Dec 13 20:01:02 2026"
std::string ProgressLine(double percent, const std::tm& finish);

// Progress of the file data as lines, at most two a second, and the last one at 100%.
class ProgressLines : public ProgressSink {
 public:
  explicit ProgressLines(Console& console) : console_(console) {}
  void FileData(std::uint64_t done, std::uint64_t total) override;
  void Note(const std::string& text) override { console_.Out(text + "\n"); }

 private:
  Console& console_;
  double dataStart_ = 0;
  double lastLine_ = -1;
  bool printedFinish_ = false;
};

// "Fehler: <reason> Datei: <file>" (or "Ordner: <folder>") as both writers end a failed run.
std::string FailureLine(const WriterError& error);

}  // namespace writer
