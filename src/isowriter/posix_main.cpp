// The writer on Linux and other POSIX systems: for the tests, fuzzing and benchmarks.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <chrono>
#include <cstring>
#include <ctime>
#include <iostream>
#include <optional>
#include <utility>

#include "isowriter/run.h"

namespace isowriter {
namespace {

std::string Reason(const char* what, int error) { return std::string(what) + " (" + std::strerror(error) + ")."; }

// A file as the file system knows it, whatever the path that reached it.
struct Identity {
  dev_t device = 0;
  ino_t inode = 0;
  bool known = false;
  bool Is(const struct stat& info) const { return known && info.st_dev == device && info.st_ino == inode; }
};

Identity IdentityOf(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return {};
  return {info.st_dev, info.st_ino, true};
}

class PosixFile : public SourceFile {
 public:
  PosixFile(int fd, std::string path, off_t size) : fd_(fd), path_(std::move(path)) {
    if (size >= (1 << 20)) posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);  // worth a call for large files only
  }
  ~PosixFile() override { ::close(fd_); }
  std::size_t Read(std::uint8_t* buffer, std::size_t size) override {
    for (;;) {
      const ssize_t got = ::read(fd_, buffer, size);
      if (got >= 0) return static_cast<std::size_t>(got);
      if (errno != EINTR) throw WriterError(path_, Reason("Die Datei kann nicht gelesen werden", errno));
    }
  }

 private:
  int fd_;
  std::string path_;
};

class PosixTree : public SourceTree {
 public:
  PosixTree(std::string root, const std::string& output)
      : root_(std::move(root)), output_(IdentityOf(output)), image_(IdentityOf(TemporaryImagePath(output))) {
    char* real = ::realpath(root_.c_str(), nullptr);
    if (real) {
      realRoot_ = real;
      std::free(real);
    }
  }

  void List(const std::string& folder, const std::function<void(SourceEntry&&)>& take) override {
    const std::string path = Full(folder);
    DIR* dir = ::opendir(path.c_str());
    if (!dir) throw WriterError(path, Reason("Der Ordner kann nicht gelesen werden", errno));
    try {
      while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        if (auto found = Entry(path + "/" + name, name)) take(std::move(*found));
      }
    } catch (...) {
      ::closedir(dir);
      throw;
    }
    ::closedir(dir);
  }
  std::unique_ptr<SourceFile> Open(const std::string& file) override {
    const std::string path = Full(file);
    // Without blocking: a file swapped for a FIFO since the listing must not hang the run.
    // (For a regular file the flag changes nothing, so it stays.)
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) throw WriterError(path, Reason("Die Datei kann nicht geöffnet werden", errno));
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
      ::close(fd);
      throw WriterError(path, "Die Datei ist keine gewöhnliche Datei mehr.");
    }
    return std::make_unique<PosixFile>(fd, path, info.st_size);
  }
  std::string HostPath(const std::string& path) const override { return Full(path); }
  std::int64_t RootModified() override {
    struct stat info {};
    if (::stat(root_.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
      throw WriterError(root_, "Der Quellordner fehlt oder ist kein Ordner.");
    return info.st_mtime;
  }

 private:
  std::optional<SourceEntry> Entry(const std::string& child, const std::string& name) {
    struct stat info {};
    if (::lstat(child.c_str(), &info) != 0)
      throw WriterError(child, Reason("Der Eintrag kann nicht gelesen werden", errno));
    if (S_ISLNK(info.st_mode)) {
      // A link to a file inside the source folder is taken as that file; links to folders
      // could loop, and a link out of the folder would put a file of the machine into the
      // image: both are left out.
      struct stat target {};
      if (::stat(child.c_str(), &target) != 0 || !S_ISREG(target.st_mode)) {
        std::cout << "Hinweis: Verknüpfung ausgelassen: " << child << "\n";
        return std::nullopt;
      }
      if (!InsideRoot(child)) {
        std::cout << "Hinweis: Verknüpfung aus dem Quellordner hinaus ausgelassen: " << child << "\n";
        return std::nullopt;
      }
      info = target;
    }
    if (image_.Is(info)) return std::nullopt;  // the image being written
    if (output_.Is(info)) throw WriterError(child, "Die Ausgabedatei ist eine Datei des Quellordners; sie wird nicht überschrieben.");
    if (!S_ISDIR(info.st_mode) && !S_ISREG(info.st_mode)) {
      std::cout << "Hinweis: Sonderdatei ausgelassen: " << child << "\n";
      return std::nullopt;
    }
    return SourceEntry{name, S_ISDIR(info.st_mode), static_cast<std::uint64_t>(info.st_size),
                       static_cast<std::int64_t>(info.st_mtime)};
  }
  bool InsideRoot(const std::string& link) const {
    char* real = ::realpath(link.c_str(), nullptr);
    if (!real) return false;
    const std::string target = real;
    std::free(real);
    return !realRoot_.empty() && target.size() > realRoot_.size() && target.compare(0, realRoot_.size(), realRoot_) == 0 &&
           (realRoot_.back() == '/' || target[realRoot_.size()] == '/');
  }
  std::string Full(const std::string& relative) const {
    if (relative.empty()) return root_;
    return root_.back() == '/' ? root_ + relative : root_ + "/" + relative;
  }
  std::string root_;
  std::string realRoot_;
  Identity output_;
  Identity image_;
};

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
      if (put <= 0) throw WriterError(path_, Reason("Das Abbild kann nicht geschrieben werden", put < 0 ? errno : ENOSPC));
      data += put;
      size -= static_cast<std::size_t>(put);
    }
  }
  void Commit() override {
    const int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0) throw WriterError(path_, Reason("Das Abbild kann nicht geschrieben werden", errno));
    if (::rename(temporary_.c_str(), path_.c_str()) != 0)
      throw WriterError(path_, Reason("Das Abbild kann nicht an seinen Platz gelegt werden", errno));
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
    auto tree = std::make_unique<PosixTree>(folder, output);
    tree->RootModified();
    return tree;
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
      throw WriterError(temporary, Reason("Das Abbild kann nicht angelegt werden", error));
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
