// The writer on Windows: the source folder as both writers read it (writer_common), and the
// image written to a temporary file that takes the output's place at the end.
#include <windows.h>

#include <chrono>
#include <utility>
#include <ctime>

#include "isowriter/run.h"
#include "writer_common/windows_console.h"
#include "writer_common/windows_files.h"
#include "writer_common/windows_tree.h"

namespace isowriter {
namespace {

using writer::Extended;
using writer::SystemReason;
using writer::Wide;

class WindowsOutput : public OutputFile {
 public:
  WindowsOutput(HANDLE handle, std::wstring temporary, std::string path)
      : handle_(handle), temporary_(std::move(temporary)), path_(std::move(path)) {}
  ~WindowsOutput() override { Discard(); }
  void Write(const std::uint8_t* data, std::size_t size) override {
    while (size > 0) {
      const DWORD chunk = static_cast<DWORD>(size > (1u << 30) ? (1u << 30) : size);
      DWORD put = 0;
      if (!WriteFile(handle_, data, chunk, &put, nullptr) || put == 0)
        throw WriterError(path_, SystemReason("Das Abbild kann nicht geschrieben werden",
                                              put == 0 && GetLastError() == 0 ? ERROR_DISK_FULL : GetLastError()));
      data += put;
      size -= put;
    }
  }
  void Commit() override {
    HANDLE handle = std::exchange(handle_, INVALID_HANDLE_VALUE);
    if (!CloseHandle(handle))
      throw WriterError(path_, SystemReason("Das Abbild kann nicht geschrieben werden", GetLastError()));
    if (!MoveFileExW(temporary_.c_str(), Extended(Wide(path_)).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
      throw WriterError(path_, SystemReason("Das Abbild kann nicht an seinen Platz gelegt werden", GetLastError()));
    temporary_.clear();
  }
  void Discard() override {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(std::exchange(handle_, INVALID_HANDLE_VALUE));
    if (!temporary_.empty()) DeleteFileW(temporary_.c_str());
    temporary_.clear();
  }

 private:
  HANDLE handle_;
  std::wstring temporary_;
  std::string path_;
};

class WindowsMachine : public Machine {
 public:
  std::unique_ptr<SourceTree> OpenSource(const std::string& folder, const std::string& output) override {
    // The image being written is left out (it grows: found by name only); the output, by
    // file identity, is refused.
    return writer::OpenWindowsTree(
        Wide(folder),
        {{Wide(TemporaryImagePath(output)), {}, false},
         {Wide(output), "Die Ausgabedatei ist eine Datei des Quellordners; sie wird nicht überschrieben.", true}},
        [this](const std::string& note) { Out(note + "\n"); });
  }
  std::unique_ptr<OutputFile> CreateImage(const std::string& output) override {
    const std::string shown = TemporaryImagePath(output);
    const std::wstring temporary = Extended(Wide(shown));
    DeleteFileW(temporary.c_str());  // a leftover of a run that was killed
    HANDLE handle = CreateFileW(temporary.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                CREATE_NEW, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
      throw WriterError(shown, SystemReason("Das Abbild kann nicht angelegt werden", GetLastError()));
    return std::make_unique<WindowsOutput>(handle, temporary, output);
  }
  void Out(const std::string& text) override { writer::PrintTo(GetStdHandle(STD_OUTPUT_HANDLE), text); }
  void Error(const std::string& text) override { writer::PrintTo(GetStdHandle(STD_ERROR_HANDLE), text); }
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

int wmain() {
  isowriter::WindowsMachine machine;
  const auto args = writer::WindowsArguments();
  if (!args) {
    machine.Error("Fehler: Ein Argument ist kein gültiges Unicode.\n");
    return 2;
  }
  return isowriter::RunWriter(*args, machine);
}
