#include "isowriter/run.h"

#include <cstdio>

#include "isowriter/image_writer.h"
#include "isowriter/options.h"

namespace isowriter {
namespace {

class ProgressLines : public ProgressSink {
 public:
  explicit ProgressLines(Machine& machine) : machine_(machine) {}

  void FileData(std::uint64_t done, std::uint64_t total) override {
    if (total == 0) return;
    const double now = machine_.Seconds();
    const bool finished = done == total;
    if (!finished && now - lastLine_ < 0.5) return;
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
    const double remaining = elapsed * static_cast<double>(total - done) / static_cast<double>(done);
    const std::time_t finish = static_cast<std::time_t>(machine_.Now() + static_cast<std::int64_t>(remaining + 0.5));
    std::tm local{};
    if (const std::tm* converted = std::localtime(&finish)) local = *converted;
    machine_.Out(ProgressLine(percent, local) + "\n");
  }
  void Note(const std::string& text) override { machine_.Out(text + "\n"); }

 private:
  Machine& machine_;
  double dataStart_ = 0;
  double lastLine_ = -1;
  bool printedFinish_ = false;
};

}  // namespace

std::string ProgressLine(double percent, const std::tm& finish) {
  static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  char line[96];
  std::snprintf(line, sizeof line, "%6.2f%% done, estimate finish %s %s %2d %02d:%02d:%02d %d", percent,
                kDays[(finish.tm_wday % 7 + 7) % 7], kMonths[(finish.tm_mon % 12 + 12) % 12], finish.tm_mday,
                finish.tm_hour, finish.tm_min, finish.tm_sec, finish.tm_year + 1900);
  return line;
}

std::string TemporaryImagePath(const std::string& output) { return output + ".tmp"; }

int RunWriter(const std::vector<std::string>& args, Machine& machine) {
  const ParseResult parsed = ParseArguments(args);
  if (!parsed.options) {
    machine.Error(parsed.error);
    return 2;
  }
  const Options& options = *parsed.options;
  std::unique_ptr<OutputFile> image;
  try {
    image = machine.CreateImage(options.output);
    std::unique_ptr<SourceTree> source = machine.OpenSource(options.source, options.output);
    ProgressLines progress(machine);
    const WriteSummary summary = WriteImage(options, *source, *image, progress, machine.Now(), machine.Microseconds());
    image->Commit();
    image.reset();
    char line[160];
    std::snprintf(line, sizeof line, "Abbild geschrieben: %u Sektoren (%llu MB), %u Dateien, %u davon doppelt.\n",
                  summary.sectors, static_cast<unsigned long long>(summary.sectors) * 2048 / 1000000,
                  summary.files, summary.duplicates);
    machine.Out(line);
    return 0;
  } catch (const WriterError& error) {
    machine.Error("Fehler: " + error.reason + (error.file.empty() ? std::string() : " Datei: " + error.file) + "\n");
  } catch (const std::exception& error) {
    machine.Error(std::string("Fehler: Das Abbild kann nicht geschrieben werden (") + error.what() + ").\n");
  }
  if (image) {
    image->Discard();
    machine.Error("Das unvollständige Abbild wurde gelöscht.\n");
  }
  return 1;
}

}  // namespace isowriter
