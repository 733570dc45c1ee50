#include "usbwriter/run.h"

#include <cstdio>

namespace usbwriter {
namespace {

std::string Megabytes(std::uint64_t bytes) {
  char text[48];
  std::snprintf(text, sizeof text, "%.1f GB", static_cast<double>(bytes) / 1e9);
  std::string shown = text;
  for (char& c : shown)
    if (c == '.') c = ',';
  return shown;
}

}  // namespace

int RunUsbWriter(const std::vector<std::string>& args, Machine& machine) {
  const ParseResult parsed = ParseArguments(args);
  if (!parsed.options) {
    machine.Error(parsed.error);
    return 2;
  }
  const Options& options = *parsed.options;
  if (options.list) return machine.ListDisks();

  StickPlan plan;
  std::unique_ptr<Target> target;
  enum class Phase { Planning, Writing, Verifying } phase = Phase::Planning;
  try {
    target = machine.OpenTarget(options);
    std::unique_ptr<SourceTree> source = machine.OpenSource(options.source, options.target);
    writer::ProgressLines progress(machine);
    machine.Out("Lese " + source->HostPath("") + " ...\n");
    PlanStick(plan, options, target->Bytes(), *source, machine, progress);
    const std::uint64_t writeBytes = WriteProgressBytes(plan);
    const std::uint64_t total = writeBytes + (options.verify ? VerifyProgressBytes(plan) : 0);
    std::uint64_t done = 0;
    machine.Out("Schreibe " + std::to_string(plan.files) + " Dateien (" + Megabytes(plan.fileBytes) + ") auf " +
                target->Description() + ": " + (options.scheme == Scheme::Gpt ? "GPT" : "MBR") + ", FAT32 \"" +
                options.label + "\", Cluster " + std::to_string(plan.geometry.ClusterBytes()) + " Bytes.\n");
    target->Prepare();
    phase = Phase::Writing;
    WriteStick(plan, *source, machine, *target, progress, done, total);
    phase = Phase::Verifying;
    if (options.verify) {
      machine.Out("Lese alle Dateien vom Stick zurück und vergleiche sie mit der Quelle ...\n");
      VerifyStick(plan, *source, machine, *target, progress, done, total);
    }
    target->Finish();
    if (!plan.temporaryFolder.empty()) machine.RemoveTemporary(plan.temporaryFolder);
    machine.Out("Stick fertig: " + std::to_string(plan.files) + " Dateien in " + std::to_string(plan.folders) +
                " Ordnern" + (plan.split ? ", install.wim in " + std::to_string(plan.split->plan.parts.size()) +
                                               " Teilen"
                                         : std::string()) +
                (options.verify ? ", zurückgelesen und gleich." : ".") + "\n");
    return 0;
  } catch (const WriterError& error) {
    machine.Error(writer::FailureLine(error));
  } catch (const std::exception& error) {
    machine.Error(std::string("Fehler: Der Stick kann nicht geschrieben werden (") + error.what() + ").\n");
  }
  if (!plan.temporaryFolder.empty()) machine.RemoveTemporary(plan.temporaryFolder);
  if (phase == Phase::Writing && target) {
    target->Abandon();
    machine.Error("Der Stick ist unvollständig und hat keine Partitionstabelle; bitte neu schreiben.\n");
  } else if (phase == Phase::Verifying) {
    machine.Error("Der Stick ist geschrieben, aber nicht wie die Quelle; bitte nicht verwenden.\n");
  }
  return 1;
}

}  // namespace usbwriter
