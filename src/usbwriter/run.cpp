/*
 * Carries one run from the command line to its exit code. The options are parsed first; an output
 * pipe is switched on before anything else is reported, and a disk listing ends the run early.
 * Otherwise target and source are opened, the plan is made, and the stick is written, read back if
 * asked, and finished. A phase variable moves forward with these steps, and after an exception it
 * decides what is told to the user and whether the target is abandoned. Every failure past the
 * listing also removes the temporary folder.
 */
#include "usbwriter/run.h"

#include <cstdio>

namespace usbwriter {
namespace {

// Decimal gigabytes with one place and a decimal comma: 7812500000 gives "7,8 GB".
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
  if (!options.pipe.empty()) {
    try {
      machine.UseOutputPipe(options.pipe);
    } catch (const WriterError& error) {
      // The caught error is const, so a copy takes the added sentence.
      writer::WriterError refused = error;
      refused.reason += std::string(" ") + kNothingWritten;
      machine.Error(writer::FailureLine(refused));
      return 1;
    }
  }
  if (options.list) return machine.ListDisks();

  // Plan and target live outside the try block because the cleanup after the handlers still needs
  // the temporary folder and Abandon.
  StickPlan plan;
  std::unique_ptr<Target> target;
  // Planning: nothing written yet. Writing: the stick has no partition table until the end.
  // Verifying: written, being read back. Finishing: read back (where asked), the last flush
  // and Windows' new look at the disk. Done: complete.
  enum class Phase { Planning, Writing, Verifying, Finishing, Done } phase = Phase::Planning;
  bool cancelled = false;
  try {
    target = machine.OpenTarget(options);
    std::unique_ptr<SourceTree> source = machine.OpenSource(options.source, options.target);
    writer::ProgressLines progress(machine);
    machine.Out("Lese " + source->HostPath("") + " ...\n");
    PlanStick(plan, options, target->Bytes(), *source, machine, progress);
    const std::uint64_t writeBytes = WriteProgressBytes(plan);
    // Writing and read-back share one count in `done`, so the progress runs once from zero to this
    // sum.
    const std::uint64_t total = writeBytes + (options.verify ? VerifyProgressBytes(plan) : 0);
    std::uint64_t done = 0;
    machine.Out("Schreibe " + std::to_string(plan.files) + " Dateien (" + Megabytes(plan.fileBytes) + ") auf " +
                target->Description() + ": " + (options.scheme == Scheme::Gpt ? "GPT" : "MBR") + ", FAT32 \"" +
                options.label + "\", Cluster " + std::to_string(plan.geometry.ClusterBytes()) + " Bytes.\n");
    // Still in the planning phase: when Prepare throws, the user is told that nothing was written.
    target->Prepare();
    phase = Phase::Writing;
    WrittenBlocks written;
    WriteStick(plan, *source, machine, *target, progress, done, total, written);
    phase = Phase::Verifying;
    if (options.verify) {
      machine.Out("Lese alle Dateien vom Stick zurück und vergleiche sie mit der Quelle ...\n");
      VerifyStick(plan, written, *source, machine, *target, progress, done, total);
    }
    phase = Phase::Finishing;
    target->Finish();
    // A stop that came after the last printed line has not thrown yet, so it is asked for once
    // more before the run counts as complete.
    if (machine.StopAsked()) throw Cancelled();
    phase = Phase::Done;
    if (!plan.temporaryFolder.empty()) machine.RemoveTemporary(plan.temporaryFolder);
    if (options.verify) machine.Out("Prüfung bestanden.\n");
    machine.Out("Stick fertig: " + std::to_string(plan.files) + " Dateien in " + std::to_string(plan.folders) +
                " Ordnern" + (plan.split ? ", install.wim in " + std::to_string(plan.split->plan.parts.size()) +
                                               " Teilen"
                                         : std::string()) +
                (options.verify ? ", zurückgelesen und gleich." : ".") + "\n");
    return 0;
  } catch (const Cancelled&) {
    // The temporary folder went before the first line printed in this phase, so returning here
    // skips no cleanup.
    if (phase == Phase::Done) return 0;  // complete; only the last lines went unread
    machine.Error("Abgebrochen.\n");
    cancelled = true;
  } catch (const WriterError& error) {
    if (phase == Phase::Planning) {
      writer::WriterError refused = error;
      refused.reason += std::string(refused.reason.empty() ? "" : " ") + kNothingWritten;
      machine.Error(writer::FailureLine(refused));
    } else {
      machine.Error(writer::FailureLine(error));
    }
  } catch (const std::exception& error) {
    // Faults such as the logic_error of CheckContiguous or a failed allocation end here.
    machine.Error(std::string("Fehler: Der Stick kann nicht geschrieben werden (") + error.what() + ").\n");
  }
  // PlanStick fills the plan in place, so the folder is known here even when planning broke off
  // during an export.
  if (!plan.temporaryFolder.empty()) machine.RemoveTemporary(plan.temporaryFolder);
  switch (phase) {
    case Phase::Planning:
      // The target is null when OpenTarget itself threw; in the later phases it is set.
      if (target) target->Abandon();  // a new image file that could not be made at its size goes
      if (cancelled) machine.Error(std::string(kNothingWritten) + "\n");
      break;
    case Phase::Writing:
      target->Abandon();
      machine.Error("Der Stick ist unvollständig und hat keine Partitionstabelle; bitte neu schreiben.\n");
      break;
    case Phase::Verifying:
      // A new image file goes; a stick keeps what was written, unchecked or not as written.
      target->Abandon();
      machine.Error(cancelled ? "Der Stick ist geschrieben, aber nicht geprüft.\n"
                              : "Der Stick ist geschrieben, aber nicht wie die Quelle; bitte nicht verwenden.\n");
      break;
    case Phase::Finishing:
      target->Abandon();
      machine.Error("Der Stick konnte nicht fertig geschrieben werden; bitte neu schreiben.\n");
      break;
    case Phase::Done:
      break;
  }
  return 1;
}

}  // namespace usbwriter
