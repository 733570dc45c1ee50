// The writer on Linux and other POSIX systems: for the tests, fuzzing and benchmarks.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <chrono>
#include <cstring>
#include <ctime>
#include <iostream>
#include <utility>

#include "isowriter/run.h"
#include "writer_common/posix_tree.h"

namespace isowriter {
namespace {

using writer::PosixReason;

// The temporary image's path, for the signal handler: it removes the file and ends the run.
char gTemporaryImage[4096];

void OnSignal(int signal) {
  if (gTemporaryImage[0]) ::unlink(gTemporaryImage);
  const char* text = signal == SIGPIPE   ? "Fehler: Die Ausgabe des Schreibers wurde geschlossen."
                     : signal == SIGXFSZ ? "Fehler: Das Abbild wird größer, als das Dateisystem oder die Grenze des Prozesses erlaubt."
                                         : "Fehler: Der Schreiber wurde beendet.";
  const char* removed = gTemporaryImage[0] ? " Das unvollständige Abbild wurde gelöscht.\n" : "\n";
  if (::write(STDERR_FILENO, text, std::strlen(text)) < 0 || ::write(STDERR_FILENO, removed, std::strlen(removed)) < 0) {
  }
  ::_exit(1);
}

void RemoveOnSignals() {
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigfillset(&action.sa_mask);
  for (int signal : {SIGPIPE, SIGTERM, SIGXFSZ}) ::sigaction(signal, &action, nullptr);
}

class PosixOutput : public OutputFile {
 public:
  PosixOutput(int fd, std::string temporary, std::string path)
      : fd_(fd), temporary_(std::move(temporary)), path_(std::move(path)) {}
  ~PosixOutput() override { Discard(); }
  void Write(const std::uint8_t* data, std::size_t size) override {
    while (size > 0) {
      const ssize_t put = ::write(fd_, data, size);
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) throw WriterError(path_, PosixReason("Das Abbild kann nicht geschrieben werden", put < 0 ? errno : ENOSPC));
      data += put;
      size -= static_cast<std::size_t>(put);
    }
  }
  void Commit() override {
    const int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0) throw WriterError(path_, PosixReason("Das Abbild kann nicht geschrieben werden", errno));
    if (::rename(temporary_.c_str(), path_.c_str()) != 0)
      throw WriterError(path_, PosixReason("Das Abbild kann nicht an seinen Platz gelegt werden", errno));
    temporary_.clear();
    gTemporaryImage[0] = '\0';
  }
  void Discard() override {
    if (fd_ >= 0) ::close(std::exchange(fd_, -1));
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    temporary_.clear();
    gTemporaryImage[0] = '\0';
  }

 private:
  int fd_;
  std::string temporary_;
  std::string path_;
};

class PosixMachine : public Machine {
 public:
  std::unique_ptr<SourceTree> OpenSource(const std::string& folder, const std::string& output) override {
    // The image being written is left out; the output, by file identity, is refused.
    return writer::OpenPosixTree(
        folder,
        {{writer::PosixIdentityOf(TemporaryImagePath(output)), {}},
         {writer::PosixIdentityOf(output), "Die Ausgabedatei ist eine Datei des Quellordners; sie wird nicht überschrieben."}},
        [this](const std::string& note) { Out(note + "\n"); });
  }
  std::unique_ptr<OutputFile> CreateImage(const std::string& output) override {
    const std::string temporary = TemporaryImagePath(output);
    if (temporary.size() >= sizeof gTemporaryImage)
      throw WriterError(output, "Der Pfad des Abbilds ist zu lang.");
    std::memcpy(gTemporaryImage, temporary.c_str(), temporary.size() + 1);
    ::unlink(temporary.c_str());  // a leftover of a run that was killed
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
      const int error = errno;
      gTemporaryImage[0] = '\0';
      throw WriterError(temporary, PosixReason("Das Abbild kann nicht angelegt werden", error));
    }
    return std::make_unique<PosixOutput>(fd, temporary, output);
  }
  void Out(const std::string& text) override { std::cout << text << std::flush; }
  void Error(const std::string& text) override { std::cerr << text << std::flush; }
  std::int64_t Now() override { return static_cast<std::int64_t>(std::time(nullptr)); }
  std::uint64_t Microseconds() override {
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                          std::chrono::system_clock::now().time_since_epoch())
                                          .count());
  }
  double Seconds() override {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  }
};

}  // namespace
}  // namespace isowriter

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  isowriter::RemoveOnSignals();
  isowriter::PosixMachine machine;
  return isowriter::RunWriter(args, machine);
}
