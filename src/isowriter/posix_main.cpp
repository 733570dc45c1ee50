// The writer on Linux and other POSIX systems: for the tests, fuzzing and benchmarks.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <iostream>

#include "isowriter/run.h"

namespace isowriter {
namespace {

std::string Reason(const char* what, int error) { return std::string(what) + " (" + std::strerror(error) + ")."; }

class PosixFile : public SourceFile {
 public:
  PosixFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {
    posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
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
  PosixTree(std::string root, std::string image) : root_(std::move(root)), image_(std::move(image)) {}

  std::vector<SourceEntry> List(const std::string& folder) override {
    if (!imageKnown_) {  // the image exists from now on: it is never taken as a source file
      struct stat info {};
      if (::stat(image_.c_str(), &info) == 0) {
        imageDevice_ = info.st_dev;
        imageInode_ = info.st_ino;
      }
      imageKnown_ = true;
    }
    const std::string path = Full(folder);
    DIR* dir = ::opendir(path.c_str());
    if (!dir) throw WriterError(path, Reason("Der Ordner kann nicht gelesen werden", errno));
    std::vector<SourceEntry> entries;
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
      const std::string name = entry->d_name;
      if (name == "." || name == "..") continue;
      struct stat info {};
      const std::string child = path + "/" + name;
      if (::lstat(child.c_str(), &info) != 0) {
        const int error = errno;
        ::closedir(dir);
        throw WriterError(child, Reason("Der Eintrag kann nicht gelesen werden", error));
      }
      if (S_ISLNK(info.st_mode)) {
        // Links to files are taken as the file; links to folders could loop and are left out.
        struct stat target {};
        if (::stat(child.c_str(), &target) != 0 || !S_ISREG(target.st_mode)) {
          std::cout << "Hinweis: Verknüpfung ausgelassen: " << child << "\n";
          continue;
        }
        info = target;
      }
      if (info.st_dev == imageDevice_ && info.st_ino == imageInode_) continue;  // the image itself
      if (!S_ISDIR(info.st_mode) && !S_ISREG(info.st_mode)) {
        std::cout << "Hinweis: Sonderdatei ausgelassen: " << child << "\n";
        continue;
      }
      entries.push_back({name, S_ISDIR(info.st_mode), static_cast<std::uint64_t>(info.st_size),
                         static_cast<std::int64_t>(info.st_mtime)});
    }
    ::closedir(dir);
    return entries;
  }
  std::unique_ptr<SourceFile> Open(const std::string& file) override {
    const std::string path = Full(file);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw WriterError(path, Reason("Die Datei kann nicht geöffnet werden", errno));
    return std::make_unique<PosixFile>(fd, path);
  }
  std::string HostPath(const std::string& path) const override { return Full(path); }
  std::int64_t RootModified() override {
    struct stat info {};
    if (::stat(root_.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
      throw WriterError(root_, "Der Quellordner fehlt oder ist kein Ordner.");
    return info.st_mtime;
  }

 private:
  std::string Full(const std::string& relative) const {
    if (relative.empty()) return root_;
    return root_.back() == '/' ? root_ + relative : root_ + "/" + relative;
  }
  std::string root_;
  std::string image_;
  bool imageKnown_ = false;
  dev_t imageDevice_ = 0;
  ino_t imageInode_ = 0;
};

class PosixOutput : public OutputFile {
 public:
  PosixOutput(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  ~PosixOutput() override {
    if (fd_ >= 0) ::close(fd_);
  }
  void Write(const std::uint8_t* data, std::size_t size) override {
    while (size > 0) {
      const ssize_t put = ::write(fd_, data, size);
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) throw WriterError(path_, Reason("Das Abbild kann nicht geschrieben werden", put < 0 ? errno : ENOSPC));
      data += put;
      size -= static_cast<std::size_t>(put);
    }
  }
  void Close() override {
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) throw WriterError(path_, Reason("Das Abbild kann nicht geschrieben werden", errno));
  }

 private:
  int fd_;
  std::string path_;
};

class PosixMachine : public Machine {
 public:
  std::unique_ptr<SourceTree> OpenSource(const std::string& folder, const std::string& image) override {
    auto tree = std::make_unique<PosixTree>(folder, image);
    tree->RootModified();
    return tree;
  }
  std::unique_ptr<OutputFile> CreateImage(const std::string& path) override {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) throw WriterError(path, Reason("Das Abbild kann nicht angelegt werden", errno));
    return std::make_unique<PosixOutput>(fd, path);
  }
  void RemoveImage(const std::string& path) override { ::unlink(path.c_str()); }
  void Out(const std::string& text) override { std::cout << text << std::flush; }
  void Error(const std::string& text) override { std::cerr << text << std::flush; }
  std::int64_t Now() override { return static_cast<std::int64_t>(std::time(nullptr)); }
  double Seconds() override {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  }
};

}  // namespace
}  // namespace isowriter

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  isowriter::PosixMachine machine;
  return isowriter::RunWriter(args, machine);
}
