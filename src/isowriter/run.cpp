#include "isowriter/run.h"

#include <cstdio>

#include "isowriter/image_writer.h"
#include "isowriter/options.h"
#include "writer_common/progress.h"

namespace isowriter {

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
    writer::ProgressLines progress(machine);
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
    machine.Error(writer::FailureLine(error));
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
