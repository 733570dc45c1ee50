/*
 * Turns byte counts into throttled progress lines and a WriterError into the closing message. The
 * finish time assumes the average rate since the call with zero bytes done, which starts the
 * clock. Elapsed time comes from the steady clock, and the calendar clock enters only when the
 * remaining seconds are added to it.
 */
#include "writer_common/progress.h"

#include <cstdio>

namespace writer {

void ProgressLines::FileData(std::uint64_t done, std::uint64_t total) {
  if (total == 0) return;
  const double now = console_.Seconds();
  const bool finished = done == total;
  if (!finished && now - lastLine_ < 0.5) return;
  // Repeated calls at the full count print the 100% line once.
  if (finished && printedFinish_) return;
  if (done == 0) {
    dataStart_ = now;
    lastLine_ = now;
    return;
  }
  lastLine_ = now;
  printedFinish_ = finished;
  const double percent = 100.0 * static_cast<double>(done) / static_cast<double>(total);
  const double elapsed = now - dataStart_;
  // With 25 of 100 bytes done after 10 seconds, 10 * 75 / 25 leaves 30 seconds. `done` is not zero
  // here, as that case returned above.
  const double remaining = elapsed * static_cast<double>(total - done) / static_cast<double>(done);
  const std::time_t finish = static_cast<std::time_t>(console_.Now() + static_cast<std::int64_t>(remaining + 0.5));
  std::tm local{};
  // localtime may return null; the zeroed fields are then printed.
  if (const std::tm* converted = std::localtime(&finish)) local = *converted;
  console_.Out(ProgressLine(percent, local) + "\n");
}

std::string ProgressLine(double percent, const std::tm& finish) {
  static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  char line[96];
  // The double modulo keeps the table index in range even for negative fields: a weekday of -1
  // becomes 6, "Sat".
  std::snprintf(line, sizeof line, "%6.2f%% done, estimate finish %s %s %2d %02d:%02d:%02d %d", percent,
                kDays[(finish.tm_wday % 7 + 7) % 7], kMonths[(finish.tm_mon % 12 + 12) % 12], finish.tm_mday,
                finish.tm_hour, finish.tm_min, finish.tm_sec, finish.tm_year + 1900);
  return line;
}

std::string FailureLine(const WriterError& error) {
  if (error.file.empty()) return "Fehler: " + error.reason + "\n";
  return "Fehler: " + error.reason + (error.folder ? " Ordner: " : " Datei: ") + error.file + "\n";
}

}  // namespace writer
