// The stick writer on Linux and other POSIX systems: for the tests, fuzzing and benchmarks.
// It writes image files only (sparse where the file is new), never a device.
#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iostream>

#include "usbwriter/data_runs.h"
#include "usbwriter/run.h"
#include "writer_common/posix_tree.h"

namespace usbwriter {
namespace {

using writer::PosixReason;

// SIGINT or SIGTERM: the next line the writer prints stops the run, so a new image goes.
volatile std::sig_atomic_t g_interrupted = 0;
extern "C" void OnStopSignal(int) { g_interrupted = 1; }

class ImageTarget : public Target {
 public:
  ImageTarget(std::string path, std::uint64_t bytes, bool exists) : path_(std::move(path)), bytes_(bytes), exists_(exists) {}
  ~ImageTarget() override {
    if (fd_ >= 0) ::close(fd_);
  }
  std::string Description() const override { return path_ + " (" + std::to_string(bytes_) + " Bytes)"; }
  std::uint64_t Bytes() const override { return bytes_; }
  // 4 MiB past the cache; 256 KiB into it, where copies are cheapest while the buffer stays
  // in the processor's cache.
  std::size_t WriteBytes() const override { return direct_ ? 4u << 20 : 256u << 10; }

  void Prepare() override {
    if (exists_) {
      fd_ = ::open(path_.c_str(), O_RDWR | O_CLOEXEC);
      if (fd_ < 0) throw WriterError(path_, PosixReason("Die Abbilddatei kann nicht geöffnet werden", errno));
    } else {
      fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
      if (fd_ < 0) throw WriterError(path_, PosixReason("Die Abbilddatei kann nicht angelegt werden", errno));
      created_ = true;
      // A new file reads as zeros: what is zero is left out, so the image stays sparse.
      if (::ftruncate(fd_, static_cast<off_t>(bytes_)) != 0) {
        const int error = errno;
        Abandon();
        throw WriterError(path_, PosixReason("Die Abbilddatei kann nicht in ihrer Größe angelegt werden", error));
      }
    }
    // Past the page cache where the file system allows it, as the Windows build writes a
    // stick: whole sectors from aligned buffers, no copy into the cache, and the read-back
    // reads the disk. Elsewhere (tmpfs) through the cache.
    const int flags = ::fcntl(fd_, F_GETFL);
    direct_ = flags >= 0 && ::fcntl(fd_, F_SETFL, flags | O_DIRECT) == 0;
  }
  void Write(std::uint64_t offset, const std::uint8_t* data, std::size_t size) override {
    ForEachDataRun(data, size, created_, [&](std::size_t at, std::size_t run) { PutAll(offset + at, data + at, run); });
  }
  void Zero(std::uint64_t offset, std::uint64_t size) override {
    if (created_) return;
    if (::fallocate(fd_, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, static_cast<off_t>(offset),
                    static_cast<off_t>(size)) == 0)
      return;
    constexpr std::size_t kZeros = 1 << 20;
    void* zeros = std::aligned_alloc(4096, kZeros);  // aligned, as writes past the cache want
    if (!zeros) throw std::bad_alloc();
    std::memset(zeros, 0, kZeros);
    struct Free {
      void* p;
      ~Free() { std::free(p); }
    } free{zeros};
    while (size > 0) {
      const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(size, kZeros));
      PutAll(offset, static_cast<const std::uint8_t*>(zeros), take);
      offset += take;
      size -= take;
    }
  }
  void Read(std::uint64_t offset, std::uint8_t* data, std::size_t size) override {
    while (size > 0) {
      const ssize_t got = ::pread(fd_, data, size, static_cast<off_t>(offset));
      if (got < 0 && errno == EINTR) continue;
      if (got < 0 && errno == EINVAL && Buffered()) continue;
      if (got <= 0) throw WriterError(path_, PosixReason("Die Abbilddatei kann nicht gelesen werden", got < 0 ? errno : EIO));
      data += got;
      offset += static_cast<std::uint64_t>(got);
      size -= static_cast<std::size_t>(got);
    }
  }
  void Flush() override {}  // the page cache keeps the order others read it in; Finish syncs
  void Finish() override {
    if (::fsync(fd_) != 0) throw WriterError(path_, PosixReason("Die Abbilddatei kann nicht geschrieben werden", errno));
  }
  void Abandon() override {
    if (!created_) return;
    ::unlink(path_.c_str());
    created_ = false;
  }

 private:
  // A device of 4 KiB sectors takes only whole 4 KiB past the cache: from then on the file is
  // written through the cache. False when it already was.
  bool Buffered() {
    if (!direct_) return false;
    direct_ = false;
    const int flags = ::fcntl(fd_, F_GETFL);
    return flags >= 0 && ::fcntl(fd_, F_SETFL, flags & ~O_DIRECT) == 0;
  }
  void PutAll(std::uint64_t offset, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
      const ssize_t put = ::pwrite(fd_, data, size, static_cast<off_t>(offset));
      if (put < 0 && errno == EINTR) continue;
      if (put < 0 && errno == EINVAL && Buffered()) continue;
      if (put <= 0)
        throw WriterError(path_, PosixReason("Die Abbilddatei kann nicht geschrieben werden", put < 0 ? errno : ENOSPC));
      data += put;
      offset += static_cast<std::uint64_t>(put);
      size -= static_cast<std::size_t>(put);
    }
  }
  std::string path_;
  std::uint64_t bytes_;
  bool exists_;
  bool created_ = false;
  bool direct_ = false;
  int fd_ = -1;
};

class PosixMachine : public Machine {
 public:
  std::unique_ptr<Target> OpenTarget(const Options& options) override {
    struct stat info {};
    if (::stat(options.target.c_str(), &info) == 0) {
      if (!S_ISREG(info.st_mode))
        throw WriterError(options.target, "Das native Programm schreibt nur Abbilddateien, keine Geräte oder Ordner.");
      if (options.size && *options.size != static_cast<std::uint64_t>(info.st_size))
        Out("Hinweis: Die Abbilddatei gibt es schon; sie behält ihre Größe von " + std::to_string(info.st_size) +
            " Bytes (--size gilt nur für eine neue).\n");
      if (info.st_size % kSectorBytes != 0)
        throw WriterError(options.target, "Die Abbilddatei ist kein Vielfaches von 512 Bytes groß.");
      return std::make_unique<ImageTarget>(options.target, static_cast<std::uint64_t>(info.st_size), true);
    }
    if (!options.size)
      throw WriterError(options.target, "Die Abbilddatei gibt es noch nicht; ihre Größe fehlt (--size BYTES).");
    return std::make_unique<ImageTarget>(options.target, *options.size, false);
  }
  std::unique_ptr<SourceTree> OpenSource(const std::string& folder, const std::string& target) override {
    return writer::OpenPosixTree(
        folder, {{writer::PosixIdentityOf(target), "Das Ziel ist eine Datei des Quellordners."}},
        [this](const std::string& note) { Out(note + "\n"); });
  }
  int ListDisks() override {
    Error("Hinweis: --list zeigt USB-Datenträger nur unter Windows.\n");
    return 0;
  }

  void Random(std::uint8_t* data, std::size_t size) override {
    while (size > 0) {
      const ssize_t got = ::getrandom(data, size, 0);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) throw WriterError("", "Keine Zufallszahlen verfügbar.");
      data += got;
      size -= static_cast<std::size_t>(got);
    }
  }
  std::int64_t LocalSeconds(std::int64_t utc) override {
    const std::time_t at = static_cast<std::time_t>(utc);
    std::tm local{};
    if (!::localtime_r(&at, &local)) return utc;
    return utc + local.tm_gmtoff;
  }
  std::optional<std::string> Dism() override {
    // The native build has no Windows and no System32: a test names a stand-in here. The
    // Windows build never reads this variable; it looks in System32 only.
    const char* standIn = std::getenv("USBWRITER_DISM");
    if (!standIn || !*standIn) return std::nullopt;
    return std::string(standIn);
  }
  int Run(const std::string& program, const std::vector<std::string>& args) override {
    std::cout << std::flush;
    const pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0) {
      std::vector<char*> argv{const_cast<char*>(program.c_str())};
      for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
      argv.push_back(nullptr);
      ::execv(program.c_str(), argv.data());
      ::_exit(127);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0)
      if (errno != EINTR) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string NewTemporaryFolder() override {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/usbwriter-XXXXXX";
    if (!::mkdtemp(pattern.data())) throw WriterError::InFolder(pattern, PosixReason("Kein temporärer Ordner", errno));
    return pattern;
  }
  void RemoveTemporary(const std::string& folder) override {
    if (DIR* dir = ::opendir(folder.c_str())) {
      while (const dirent* entry = ::readdir(dir))
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
          ::unlink((folder + "/" + entry->d_name).c_str());
      ::closedir(dir);
    }
    ::rmdir(folder.c_str());
  }
  std::string JoinPath(const std::string& folder, const std::string& name) override { return folder + "/" + name; }
  std::unique_ptr<SourceFile> OpenFile(const std::string& path) override { return writer::OpenPosixFile(path); }
  std::optional<std::uint64_t> FileSize(const std::string& path) override {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    return static_cast<std::uint64_t>(info.st_size);
  }

  void UseOutputPipe(const std::string& name) override {
    throw WriterError(name, "--pipe gibt es nur unter Windows.");
  }
  bool StopAsked() override { return g_interrupted != 0; }
  void Out(const std::string& text) override {
    if (g_interrupted) throw Cancelled();
    std::cout << text << std::flush;
  }
  void Error(const std::string& text) override { std::cerr << text << std::flush; }
  std::int64_t Now() override { return static_cast<std::int64_t>(std::time(nullptr)); }
  double Seconds() override {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  }
};

}  // namespace
}  // namespace usbwriter

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  struct sigaction stop {};
  stop.sa_handler = usbwriter::OnStopSignal;
  sigemptyset(&stop.sa_mask);
  sigaction(SIGINT, &stop, nullptr);
  sigaction(SIGTERM, &stop, nullptr);
  usbwriter::PosixMachine machine;
  return usbwriter::RunUsbWriter(args, machine);
}
