// The stick writer on Windows: a whole disk (\\.\PhysicalDriveN) or an image file as the
// target, the source folder as both writers read it (writer_common), dism.exe from System32.
#include <windows.h>
#include <bcrypt.h>
#include <winioctl.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <utility>

#include "usbwriter/data_runs.h"
#include "usbwriter/run.h"
#include "usbwriter/windows_disk.h"
#include "usbwriter/windows_io.h"
#include "writer_common/text.h"
#include "writer_common/windows_console.h"
#include "writer_common/windows_files.h"
#include "writer_common/windows_tree.h"

namespace usbwriter {
namespace {

// Ctrl+C, Ctrl+Break or the console closing: the next line the writer prints stops the run.
volatile LONG g_interrupted = 0;
BOOL WINAPI OnConsoleControl(DWORD) {
  InterlockedExchange(&g_interrupted, 1);
  return TRUE;
}

using writer::Extended;
using writer::SystemReason;
using writer::Utf8;
using writer::Wide;

// An image file: written in place (an existing file keeps its size), sparse where the file
// system allows it and the file is new.
class ImageTarget : public Target {
 public:
  ImageTarget(std::string path, std::uint64_t bytes, bool exists) : path_(std::move(path)), bytes_(bytes), exists_(exists) {}
  ~ImageTarget() override {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  std::string Description() const override { return path_ + " (" + std::to_string(bytes_) + " Bytes)"; }
  std::uint64_t Bytes() const override { return bytes_; }
  std::size_t WriteBytes() const override { return 256u << 10; }  // into the page cache
  void Prepare() override {
    handle_ = CreateFileW(Extended(Wide(path_)).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                          exists_ ? OPEN_EXISTING : CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle_ == INVALID_HANDLE_VALUE)
      throw WriterError(path_, SystemReason(exists_ ? "Die Abbilddatei kann nicht geöffnet werden"
                                                    : "Die Abbilddatei kann nicht angelegt werden",
                                            GetLastError()));
    if (exists_) return;
    created_ = true;
    DWORD got = 0;
    // Sparse where the file system allows it: what stays zero takes no room.
    DeviceIoControl(handle_, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &got, nullptr);
    LARGE_INTEGER end;
    end.QuadPart = static_cast<LONGLONG>(bytes_);
    if (!SetFilePointerEx(handle_, end, nullptr, FILE_BEGIN) || !SetEndOfFile(handle_)) {
      const DWORD error = GetLastError();
      Abandon();
      throw WriterError(path_, SystemReason("Die Abbilddatei kann nicht in ihrer Größe angelegt werden", error));
    }
  }
  void Write(std::uint64_t offset, const std::uint8_t* data, std::size_t size) override {
    ForEachDataRun(data, size, created_, [&](std::size_t at, std::size_t run) { PutAll(offset + at, data + at, run); });
  }
  void Zero(std::uint64_t offset, std::uint64_t size) override {
    if (created_) return;
    static const std::vector<std::uint8_t> zeros(1 << 20, 0);
    while (size > 0) {
      const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(size, zeros.size()));
      PutAll(offset, zeros.data(), take);
      offset += take;
      size -= take;
    }
  }
  void Read(std::uint64_t offset, std::uint8_t* data, std::size_t size) override {
    if (!ReadAllAt(handle_, offset, data, size)) {
      const DWORD error = GetLastError();
      throw WriterError(path_, SystemReason("Die Abbilddatei kann nicht gelesen werden", error));
    }
  }
  void Flush() override {}
  void Finish() override {
    if (!FlushFileBuffers(handle_))
      throw WriterError(path_, SystemReason("Die Abbilddatei kann nicht geschrieben werden", GetLastError()));
  }
  void Abandon() override {
    if (!created_) return;
    created_ = false;
    CloseHandle(std::exchange(handle_, INVALID_HANDLE_VALUE));
    DeleteFileW(Extended(Wide(path_)).c_str());
  }

 private:
  void PutAll(std::uint64_t offset, const std::uint8_t* data, std::size_t size) {
    if (!WriteAllAt(handle_, offset, data, size, ERROR_DISK_FULL)) {
      const DWORD error = GetLastError();
      throw WriterError(path_, SystemReason("Die Abbilddatei kann nicht geschrieben werden", error));
    }
  }
  std::string path_;
  std::uint64_t bytes_;
  bool exists_;
  bool created_ = false;
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

class WindowsMachine : public Machine {
 public:
  std::unique_ptr<Target> OpenTarget(const Options& options) override {
    const std::wstring target = Wide(options.target);
    if (const auto number = PhysicalDriveNumber(target)) {
      if (options.size) Out("Hinweis: --size gilt nur für eine neue Abbilddatei; der Datenträger behält seine Größe.\n");
      auto disk = OpenDiskTarget(*number, Wide(options.source));
      targetDisk_ = *number;
      return disk;
    }
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (GetFileAttributesExW(Extended(target).c_str(), GetFileExInfoStandard, &data)) {
      if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        throw WriterError::InFolder(options.target, "Das Ziel ist ein Ordner, kein Datenträger und keine Abbilddatei.");
      const std::uint64_t size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
      if (options.size && *options.size != size)
        Out("Hinweis: Die Abbilddatei gibt es schon; sie behält ihre Größe von " + std::to_string(size) +
            " Bytes (--size gilt nur für eine neue).\n");
      if (size % kSectorBytes != 0) throw WriterError(options.target, "Die Abbilddatei ist kein Vielfaches von 512 Bytes groß.");
      return std::make_unique<ImageTarget>(options.target, size, true);
    }
    if (!options.size)
      throw WriterError(options.target, "Die Abbilddatei gibt es noch nicht; ihre Größe fehlt (--size BYTES).");
    return std::make_unique<ImageTarget>(options.target, *options.size, false);
  }
  std::unique_ptr<SourceTree> OpenSource(const std::string& folder, const std::string& target) override {
    std::vector<writer::WindowsExclusion> exclusions;
    if (!PhysicalDriveNumber(Wide(target)))
      exclusions.push_back({Wide(target), "Das Ziel ist eine Datei des Quellordners.", true});
    return writer::OpenWindowsTree(Wide(folder), exclusions, [this](const std::string& note) { Out(note + "\n"); });
  }
  int ListDisks() override {
    const std::vector<std::string> lines = UsbDiskLines();
    // On standard error, so the list itself stays lines of disks only.
    if (lines.empty()) Error("Keine USB-Datenträger gefunden.\n");
    for (const std::string& line : lines) Out(line + "\n");
    return 0;
  }

  void Random(std::uint8_t* data, std::size_t size) override {
    if (BCryptGenRandom(nullptr, data, static_cast<ULONG>(size), BCRYPT_USE_SYSTEM_PREFERRED_RNG) != 0)
      throw WriterError("", "Keine Zufallszahlen verfügbar.");
  }
  std::int64_t LocalSeconds(std::int64_t utc) override {
    // The local time of that day (summer or winter), as Explorer shows a FAT time.
    const std::uint64_t ticks = static_cast<std::uint64_t>(utc + 11644473600ll) * 10000000ull;
    FILETIME file{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    SYSTEMTIME system, local;
    if (!FileTimeToSystemTime(&file, &system) || !SystemTimeToTzSpecificLocalTime(nullptr, &system, &local) ||
        !SystemTimeToFileTime(&local, &file))
      return utc;
    return writer::UnixSeconds(file);
  }
  std::optional<std::string> Dism() override {
    // Only Windows' own: System32\dism.exe, found nowhere else.
    wchar_t system[MAX_PATH];
    const UINT length = GetSystemDirectoryW(system, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return std::nullopt;
    const std::wstring dism = std::wstring(system, length) + L"\\dism.exe";
    const DWORD attributes = GetFileAttributesW(dism.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return std::nullopt;
    return Utf8(dism);
  }
  int Run(const std::string& program, const std::vector<std::string>& args) override {
    const std::wstring wideProgram = Wide(program);
    std::u16string line = writer::QuoteArgument(std::u16string(wideProgram.begin(), wideProgram.end()));
    for (const std::string& arg : args) {
      const std::wstring wide = Wide(arg);
      line += u' ';
      line += writer::QuoteArgument(std::u16string(wide.begin(), wide.end()));
    }
    std::wstring command(line.begin(), line.end());
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(wideProgram.c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                        &process))
      return -1;
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 1;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(code);
  }
  // Where dism.exe exports a solid image: the user's temporary folder, or Windows' own
  // (elevated, it may write there) when the user's lies on the stick being written; never on
  // the target disk, whose volumes are dismounted and overwritten.
  std::string NewTemporaryFolder() override {
    std::vector<std::wstring> bases;
    wchar_t base[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, base);
    if (length > 0 && length <= MAX_PATH) bases.emplace_back(base, length);
    wchar_t windows[MAX_PATH];
    const UINT windowsLength = GetWindowsDirectoryW(windows, MAX_PATH);
    if (windowsLength > 0 && windowsLength < MAX_PATH) bases.push_back(std::wstring(windows, windowsLength) + L"\\Temp\\");
    for (const std::wstring& at : bases) {
      if (targetDisk_) {
        const std::vector<unsigned> disks = DisksOfPath(at);
        if (std::find(disks.begin(), disks.end(), *targetDisk_) != disks.end()) continue;
      }
      const std::wstring folder = at + L"usbwriter-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                                  std::to_wstring(GetTickCount64());
      if (!CreateDirectoryW(folder.c_str(), nullptr))
        throw WriterError(Utf8(folder), SystemReason("Kein temporärer Ordner", GetLastError()));
      return Utf8(folder);
    }
    throw WriterError("", "Kein temporärer Ordner abseits des Sticks: Der Ordner für temporäre Dateien liegt auf dem "
                          "Datenträger, der beschrieben werden soll, oder ist nicht bekannt.");
  }
  void RemoveTemporary(const std::string& folder) override {
    const std::wstring wide = Wide(folder);
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((wide + L"\\*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
      do {
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) DeleteFileW((wide + L"\\" + data.cFileName).c_str());
      } while (FindNextFileW(find, &data));
      FindClose(find);
    }
    RemoveDirectoryW(wide.c_str());
  }
  std::string JoinPath(const std::string& folder, const std::string& name) override { return folder + "\\" + name; }
  std::unique_ptr<SourceFile> OpenFile(const std::string& path) override { return writer::OpenWindowsFile(Wide(path)); }
  std::optional<std::uint64_t> FileSize(const std::string& path) override {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(Extended(Wide(path)).c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
      return std::nullopt;
    return (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  }

  void UseOutputPipe(const std::string& name) override {
    const std::wstring wide = Wide(name);
    // The reader may still be between two clients; it waits for exactly one, this one.
    for (int attempt = 0; attempt < 50; ++attempt) {
      pipe_ = CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, SECURITY_SQOS_PRESENT |
                          SECURITY_IDENTIFICATION, nullptr);
      if (pipe_ != INVALID_HANDLE_VALUE || GetLastError() != ERROR_PIPE_BUSY) break;
      WaitNamedPipeW(wide.c_str(), 200);
    }
    if (pipe_ == INVALID_HANDLE_VALUE)
      throw WriterError(name, SystemReason("Die Ausgabe-Pipe kann nicht geöffnet werden", GetLastError()));
    if (GetFileType(pipe_) != FILE_TYPE_PIPE) {
      CloseHandle(std::exchange(pipe_, INVALID_HANDLE_VALUE));
      throw WriterError(name, "Die Ausgabe ist keine Pipe.");
    }
  }
  bool StopAsked() override { return g_interrupted != 0; }
  void Out(const std::string& text) override {
    if (g_interrupted) throw Cancelled();
    if (pipe_ == INVALID_HANDLE_VALUE) return writer::PrintTo(GetStdHandle(STD_OUTPUT_HANDLE), text);
    if (!ToPipe(text)) throw Cancelled();
  }
  void Error(const std::string& text) override {
    if (pipe_ == INVALID_HANDLE_VALUE) return writer::PrintTo(GetStdHandle(STD_ERROR_HANDLE), text);
    ToPipe(text);
  }
  std::int64_t Now() override { return static_cast<std::int64_t>(std::time(nullptr)); }
  double Seconds() override {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  }

 private:
  // UTF-8 as it is; false once the reader has gone (it closed the pipe: "Abbrechen").
  bool ToPipe(const std::string& text) {
    if (broken_) return false;
    std::size_t at = 0;
    while (at < text.size()) {
      DWORD put = 0;
      if (!WriteFile(pipe_, text.data() + at, static_cast<DWORD>(text.size() - at), &put, nullptr) || put == 0) {
        broken_ = true;
        return false;
      }
      at += put;
    }
    return true;
  }
  HANDLE pipe_ = INVALID_HANDLE_VALUE;
  bool broken_ = false;
  std::optional<unsigned> targetDisk_;  // the disk being written, when it is one
};

}  // namespace
}  // namespace usbwriter

int wmain() {
  SetConsoleCtrlHandler(usbwriter::OnConsoleControl, TRUE);
  usbwriter::WindowsMachine machine;
  const auto args = writer::WindowsArguments();
  if (!args) {
    machine.Error("Fehler: Ein Argument ist kein gültiges Unicode.\n");
    return 2;
  }
  return usbwriter::RunUsbWriter(*args, machine);
}
