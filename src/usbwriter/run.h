#pragma once
// The stick writer's program logic, shared by the Windows and the POSIX front ends: reads the
// options, refuses what cannot be written before a byte is written, writes the stick in one
// pass, reads it back where asked, and reports progress and failures in German.
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "usbwriter/options.h"
#include "usbwriter/stick.h"
#include "writer_common/progress.h"

namespace usbwriter {

// The target as the front end opened it: a whole disk or an image file.
class Target : public Disk {
 public:
  // "\\.\PhysicalDrive2 (SanDisk Ultra, 32.010.928.128 Bytes)", for the log.
  virtual std::string Description() const = 0;
  // Right before the first write: a new image file is made; a disk's volumes are locked and
  // dismounted. Throws WriterError.
  virtual void Prepare() = 0;
  // After the last write: Windows is told of the new partition. Throws WriterError.
  virtual void Finish() = 0;
  // After a failure once writing began: a new image file is removed. Never throws.
  virtual void Abandon() = 0;
};

// The run was stopped from outside: Ctrl+C, or the reader of the output pipe went away.
// The console's Out throws it; Error never throws.
struct Cancelled : std::runtime_error {
  Cancelled() : std::runtime_error("abgebrochen") {}
};

class Machine : public writer::Console, public Services {
 public:
  // --pipe: from now on every line goes into that named pipe, which the program that
  // started the writer reads. Throws WriterError when it cannot be opened.
  virtual void UseOutputPipe(const std::string& name) = 0;
  // The target, checked: on Windows a disk not on the USB bus, or one that holds the running
  // Windows, this program or the source folder, is refused (WriterError) here.
  virtual std::unique_ptr<Target> OpenTarget(const Options& options) = 0;
  // The source folder; its listing refuses a file that is, by file identity, the target.
  virtual std::unique_ptr<SourceTree> OpenSource(const std::string& folder, const std::string& target) = 0;
  // Ctrl+C (or a stop signal) came since the run began.
  virtual bool StopAsked() = 0;
  // --list: the USB disks one a line ("<number>\t<bytes>\t<vendor and product>\t<letters>");
  // the exit code.
  virtual int ListDisks() = 0;
};

// Exit codes: 0 the stick is complete (and read back where asked), 1 it could not be written
// (or did not read back the same), 2 the command line was refused.
int RunUsbWriter(const std::vector<std::string>& args, Machine& machine);

}  // namespace usbwriter
