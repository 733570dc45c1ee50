// The writer on Windows: reads the source folder through the wide-character API with
// extended-length paths, so names outside the ANSI code page and paths beyond 260
// characters work, and splits its own command line from GetCommandLineW.
#include <windows.h>

#include <chrono>
#include <ctime>

#include "isowriter/names.h"
#include "isowriter/options.h"
#include "isowriter/run.h"

namespace isowriter {
namespace {

std::wstring Wide(const std::string& utf8) {
  const std::u16string units = Utf8ToUtf16(utf8);
  return std::wstring(units.begin(), units.end());
}

std::string Utf8(const std::wstring& wide) {
  return Utf16ToUtf8(std::u16string(wide.begin(), wide.end())).value_or(std::string());
}

std::string SystemReason(const char* what, DWORD error) {
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
      reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring message = length ? std::wstring(text, length) : L"Fehler " + std::to_wstring(error);
  if (text) LocalFree(text);
  while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' ' ||
                              message.back() == L'.'))
    message.pop_back();
  return std::string(what) + " (" + Utf8(message) + ").";
}

std::wstring FullPath(const std::wstring& path) {
  const DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return path;
  std::wstring full(needed, L'\0');
  const DWORD length = GetFullPathNameW(path.c_str(), needed, full.data(), nullptr);
  full.resize(length);
  return full;
}

// "\\?\C:\..." or "\\?\UNC\server\share\...": no length limit, no reinterpretation.
std::wstring Extended(const std::wstring& path) {
  const std::wstring full = FullPath(path);
  if (full.rfind(L"\\\\?\\", 0) == 0) return full;
  if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

std::int64_t UnixSeconds(const FILETIME& time) {
  const std::uint64_t ticks = (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  return static_cast<std::int64_t>(ticks / 10000000ull) - 11644473600ll;
}

class WindowsFile : public SourceFile {
 public:
  WindowsFile(HANDLE handle, std::string path) : handle_(handle), path_(std::move(path)) {}
  ~WindowsFile() override { CloseHandle(handle_); }
  std::size_t Read(std::uint8_t* buffer, std::size_t size) override {
    DWORD got = 0;
    const DWORD ask = static_cast<DWORD>(size > 0x40000000 ? 0x40000000 : size);
    if (!ReadFile(handle_, buffer, ask, &got, nullptr))
      throw WriterError(path_, SystemReason("Die Datei kann nicht gelesen werden", GetLastError()));
    return got;
  }

 private:
  HANDLE handle_;
  std::string path_;
};

class WindowsTree : public SourceTree {
 public:
  WindowsTree(std::wstring root, std::wstring image, Machine& machine)
      : shownRoot_(std::move(root)), root_(Extended(shownRoot_)), image_(Extended(image)), machine_(machine) {
    // "\\?\D:\" becomes "\\?\D:": paths below are joined with one backslash, and an
    // extended path takes a doubled one literally.
    while (!root_.empty() && root_.back() == L'\\') root_.pop_back();
    if (!shownRoot_.empty() && shownRoot_.back() == L'\\') shownRoot_.pop_back();
  }

  std::vector<SourceEntry> List(const std::string& folder) override {
    const std::wstring path = Full(folder);
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileExW((path + L"\\*").c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr,
                                   FIND_FIRST_EX_LARGE_FETCH);
    if (find == INVALID_HANDLE_VALUE)
      throw WriterError(HostPath(folder), SystemReason("Der Ordner kann nicht gelesen werden", GetLastError()));
    std::vector<SourceEntry> entries;
    do {
      const std::wstring name = data.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::string relative = folder.empty() ? Utf8(name) : folder + "/" + Utf8(name);
      const auto utf8 = Utf16ToUtf8(std::u16string(name.begin(), name.end()));
      if (!utf8) {
        FindClose(find);
        throw WriterError(HostPath(folder) + "\\" + Utf8(name), "Der Name ist kein gültiges Unicode.");
      }
      const bool directory = data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
      if (directory && (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        // A junction or folder link could lead back into the tree: it is not followed.
        machine_.Out("Hinweis: Ordnerverknüpfung ausgelassen: " + HostPath(relative) + "\n");
        continue;
      }
      if (!directory && CompareStringOrdinal((path + L"\\" + name).c_str(), -1, image_.c_str(), -1, TRUE) == CSTR_EQUAL)
        continue;  // the image being written
      SourceEntry entry;
      entry.name = *utf8;
      entry.directory = directory;
      entry.size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
      entry.modified = UnixSeconds(data.ftLastWriteTime);
      if (!directory && (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        // A file link: the listing shows the link; the image takes the file it leads to.
        HANDLE target = CreateFileW((path + L"\\" + name).c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    0, nullptr);
        BY_HANDLE_FILE_INFORMATION info;
        const bool known = target != INVALID_HANDLE_VALUE && GetFileInformationByHandle(target, &info);
        const DWORD error = GetLastError();
        if (target != INVALID_HANDLE_VALUE) CloseHandle(target);
        if (!known) {
          FindClose(find);
          throw WriterError(HostPath(relative), SystemReason("Die Verknüpfung führt zu keiner Datei", error));
        }
        entry.size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
        entry.modified = UnixSeconds(info.ftLastWriteTime);
      }
      entries.push_back(std::move(entry));
    } while (FindNextFileW(find, &data));
    const DWORD error = GetLastError();
    FindClose(find);
    if (error != ERROR_NO_MORE_FILES)
      throw WriterError(HostPath(folder), SystemReason("Der Ordner kann nicht gelesen werden", error));
    return entries;
  }

  std::unique_ptr<SourceFile> Open(const std::string& file) override {
    HANDLE handle = CreateFileW(Full(file).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
      throw WriterError(HostPath(file), SystemReason("Die Datei kann nicht geöffnet werden", GetLastError()));
    return std::make_unique<WindowsFile>(handle, HostPath(file));
  }

  std::string HostPath(const std::string& path) const override {
    std::wstring shown = shownRoot_;
    if (!path.empty()) shown += L"\\" + Backslashed(path);
    return Utf8(shown);
  }

  std::int64_t RootModified() override {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW((root_ + L"\\").c_str(), GetFileExInfoStandard, &data) ||
        !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
      throw WriterError(Utf8(shownRoot_), "Der Quellordner fehlt oder ist kein Ordner.");
    return UnixSeconds(data.ftLastWriteTime);
  }

 private:
  static std::wstring Backslashed(const std::string& relative) {
    std::wstring wide = Wide(relative);
    for (wchar_t& c : wide)
      if (c == L'/') c = L'\\';
    return wide;
  }
  std::wstring Full(const std::string& relative) const {
    return relative.empty() ? root_ : root_ + L"\\" + Backslashed(relative);
  }

  std::wstring shownRoot_;
  std::wstring root_;
  std::wstring image_;
  Machine& machine_;
};

class WindowsOutput : public OutputFile {
 public:
  WindowsOutput(HANDLE handle, std::string path) : handle_(handle), path_(std::move(path)) {}
  ~WindowsOutput() override {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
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
  void Close() override {
    HANDLE handle = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    if (!CloseHandle(handle))
      throw WriterError(path_, SystemReason("Das Abbild kann nicht geschrieben werden", GetLastError()));
  }

 private:
  HANDLE handle_;
  std::string path_;
};

class WindowsMachine : public Machine {
 public:
  std::unique_ptr<SourceTree> OpenSource(const std::string& folder, const std::string& image) override {
    auto tree = std::make_unique<WindowsTree>(Wide(folder), Wide(image), *this);
    tree->RootModified();
    return tree;
  }
  std::unique_ptr<OutputFile> CreateImage(const std::string& path) override {
    HANDLE handle = CreateFileW(Extended(Wide(path)).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
      throw WriterError(path, SystemReason("Das Abbild kann nicht angelegt werden", GetLastError()));
    return std::make_unique<WindowsOutput>(handle, path);
  }
  void RemoveImage(const std::string& path) override { DeleteFileW(Extended(Wide(path)).c_str()); }
  void Out(const std::string& text) override { Print(GetStdHandle(STD_OUTPUT_HANDLE), text); }
  void Error(const std::string& text) override { Print(GetStdHandle(STD_ERROR_HANDLE), text); }
  std::int64_t Now() override { return static_cast<std::int64_t>(std::time(nullptr)); }
  double Seconds() override {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  }

 private:
  // A console gets the text as it is; a pipe or file gets it in the ANSI code page, which
  // is how the program that started us reads it.
  static void Print(HANDLE handle, const std::string& text) {
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return;
    std::wstring wide = Wide(text);
    DWORD mode = 0, put = 0;
    if (GetConsoleMode(handle, &mode)) {
      WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &put, nullptr);
      return;
    }
    std::wstring crlf;
    for (wchar_t c : wide) {
      if (c == L'\n') crlf += L'\r';
      crlf += c;
    }
    const int size = WideCharToMultiByte(CP_ACP, 0, crlf.data(), static_cast<int>(crlf.size()), nullptr, 0, nullptr,
                                         nullptr);
    std::string ansi(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_ACP, 0, crlf.data(), static_cast<int>(crlf.size()), ansi.data(), size, nullptr, nullptr);
    WriteFile(handle, ansi.data(), static_cast<DWORD>(ansi.size()), &put, nullptr);
  }
};

}  // namespace
}  // namespace isowriter

int wmain() {
  const wchar_t* line = GetCommandLineW();
  const std::u16string units(line, line + wcslen(line));
  std::vector<std::u16string> split = isowriter::SplitCommandLine(units);
  std::vector<std::string> args;
  for (std::size_t i = 1; i < split.size(); ++i) {
    const auto utf8 = isowriter::Utf16ToUtf8(split[i]);
    if (!utf8) {
      isowriter::WindowsMachine().Error("Fehler: Ein Argument ist kein gültiges Unicode.\n");
      return 2;
    }
    args.push_back(*utf8);
  }
  isowriter::WindowsMachine machine;
  return isowriter::RunWriter(args, machine);
}
