// The writer on Windows: reads the source folder through the wide-character API with
// extended-length paths, so names outside the ANSI code page and paths beyond 260
// characters work, and splits its own command line from GetCommandLineW.
#include <windows.h>

#include <chrono>
#include <optional>
#include <utility>
#include <ctime>

#include "isowriter/names.h"
#include "isowriter/options.h"
#include "isowriter/run.h"
#include "isowriter/windows_files.h"

namespace isowriter {
namespace {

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
  WindowsTree(std::wstring root, const std::wstring& output, Machine& machine)
      : shownRoot_(std::move(root)),
        root_(Extended(shownRoot_)),
        outputName_(FileName(output)),
        imageName_(FileName(Wide(TemporaryImagePath(Utf8(output))))),
        image_(IdentityOf(Extended(Wide(TemporaryImagePath(Utf8(output)))))),
        machine_(machine) {
    DWORD ignored = 0;
    if (const auto facts = FactsOf(Extended(output), ignored)) {
      output_ = facts->identity;
      outputSize_ = facts->size;
    }
    // "\\?\D:\" becomes "\\?\D:": paths below are joined with one backslash, and an
    // extended path takes a doubled one literally.
    while (!root_.empty() && root_.back() == L'\\') root_.pop_back();
    if (!shownRoot_.empty() && shownRoot_.back() == L'\\') shownRoot_.pop_back();
    DWORD error = 0;
    if (const auto facts = FactsOf(root_ + L"\\", error)) realRoot_ = facts->finalPath;
    while (!realRoot_.empty() && realRoot_.back() == L'\\') realRoot_.pop_back();
  }

  bool SameName(std::string_view a, std::string_view b) const override {
    // As the file system finds names: without regard to case.
    return SameText(Wide(std::string(a)), Wide(std::string(b)));
  }

  void List(const std::string& folder, const std::function<void(SourceEntry&&)>& take) override {
    const std::wstring path = Full(folder);
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileExW((path + L"\\*").c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr,
                                   FIND_FIRST_EX_LARGE_FETCH);
    if (find == INVALID_HANDLE_VALUE)
      throw WriterError(HostPath(folder), SystemReason("Der Ordner kann nicht gelesen werden", GetLastError()));
    try {
      do {
        const std::wstring name = data.cFileName;
        if (name == L"." || name == L"..") continue;
        if (auto entry = Entry(folder, path + L"\\" + name, name, data)) take(std::move(*entry));
      } while (FindNextFileW(find, &data));
    } catch (...) {
      FindClose(find);
      throw;
    }
    const DWORD error = GetLastError();
    FindClose(find);
    if (error != ERROR_NO_MORE_FILES)
      throw WriterError(HostPath(folder), SystemReason("Der Ordner kann nicht gelesen werden", error));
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

  std::optional<SourceEntry> Entry(const std::string& folder, const std::wstring& full, const std::wstring& name,
                                   const WIN32_FIND_DATAW& data) {
    const auto utf8 = Utf16ToUtf8(std::u16string(name.begin(), name.end()));
    if (!utf8) throw WriterError(HostPath(folder) + "\\" + Utf8(name), "Der Name ist kein gültiges Unicode.");
    const std::string relative = folder.empty() ? *utf8 : folder + "/" + *utf8;
    const bool link = data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      if (link) {  // a junction or folder link could lead back into the tree: it is not followed
        machine_.Out("Hinweis: Ordnerverknüpfung ausgelassen: " + HostPath(relative) + "\n");
        return std::nullopt;
      }
      return SourceEntry{*utf8, true, 0, UnixSeconds(data.ftLastWriteTime)};
    }
    // Every file is opened once here: the listing shows a link, not where it leads (and
    // under Wine a Unix link does not show at all). Only a link, or a file that could be
    // the image being written or the output (by name or size), is asked for its identity.
    const std::uint64_t listedSize = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    const bool details = link || (image_.known && SameText(name, imageName_)) ||
                         (output_.known && (SameText(name, outputName_) || listedSize == outputSize_));
    DWORD error = 0;
    const auto facts = FactsOf(full, error, details);
    if (!facts)
      throw WriterError(HostPath(relative), SystemReason(link ? "Die Verknüpfung führt zu keiner Datei"
                                                              : "Der Eintrag kann nicht gelesen werden",
                                                         error));
    if (facts->identity == image_) return std::nullopt;
    if (facts->identity == output_)
      throw WriterError(HostPath(relative),
                        "Die Ausgabedatei ist eine Datei des Quellordners; sie wird nicht überschrieben.");
    if (!Inside(facts->finalPath)) {
      machine_.Out("Hinweis: Verknüpfung aus dem Quellordner hinaus ausgelassen: " + HostPath(relative) + "\n");
      return std::nullopt;
    }
    if (!details) return SourceEntry{*utf8, false, listedSize, UnixSeconds(data.ftLastWriteTime)};
    return SourceEntry{*utf8, false, facts->size, UnixSeconds(facts->modified)};
  }

  // Whether a file's real place lies below the source folder's real place.
  bool Inside(const std::wstring& finalPath) const {
    if (realRoot_.empty() || finalPath.empty()) return true;  // not known: as listed
    return finalPath.size() > realRoot_.size() + 1 && finalPath[realRoot_.size()] == L'\\' &&
           SameText(std::wstring_view(finalPath).substr(0, realRoot_.size()), realRoot_);
  }

  std::wstring shownRoot_;
  std::wstring root_;
  std::wstring realRoot_;
  std::wstring outputName_;
  std::wstring imageName_;
  Identity output_;
  std::uint64_t outputSize_ = 0;
  Identity image_;
  Machine& machine_;
};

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
    if (handle_ != INVALID_HANDLE_VALUE) {
      // Through the handle: whatever takes the name meanwhile is not touched.
      FILE_DISPOSITION_INFO disposition{TRUE};
      if (SetFileInformationByHandle(handle_, FileDispositionInfo, &disposition, sizeof(disposition)))
        temporary_.clear();
      CloseHandle(std::exchange(handle_, INVALID_HANDLE_VALUE));
    }
    if (!temporary_.empty()) DeleteFileW(temporary_.c_str());
    temporary_.clear();
  }

 private:
  HANDLE handle_;
  std::wstring temporary_;
  std::string path_;
};

std::wstring FinalPath(HANDLE handle) {
  std::wstring path(32768, L'\0');
  const DWORD length = GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()), 0);
  path.resize(length < path.size() ? length : 0);
  return path;
}

// Removes a leftover temporary image of a run that was killed. Only the entry itself goes: a
// handle to anything else (Wine opens what a link of the Linux file system points to) is
// left alone, and the new image then cannot take the name.
void RemoveLeftover(const std::wstring& temporary) {
  const std::size_t cut = temporary.find_last_of(L'\\');
  HANDLE folder = CreateFileW(temporary.substr(0, cut + 1).c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ |
                              FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                              nullptr);
  HANDLE entry = CreateFileW(temporary.c_str(), DELETE | FILE_READ_ATTRIBUTES,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                             FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (folder != INVALID_HANDLE_VALUE && entry != INVALID_HANDLE_VALUE) {
    std::wstring expected = FinalPath(folder);
    if (!expected.empty() && expected.back() != L'\\') expected += L'\\';
    expected += temporary.substr(cut + 1);
    const std::wstring actual = FinalPath(entry);
    FILE_DISPOSITION_INFO disposition{TRUE};
    if (!actual.empty() && CompareStringOrdinal(actual.c_str(), static_cast<int>(actual.size()), expected.c_str(),
                                                static_cast<int>(expected.size()), TRUE) == CSTR_EQUAL)
      SetFileInformationByHandle(entry, FileDispositionInfo, &disposition, sizeof(disposition));
  }
  if (entry != INVALID_HANDLE_VALUE) CloseHandle(entry);
  if (folder != INVALID_HANDLE_VALUE) CloseHandle(folder);
}

class WindowsMachine : public Machine {
 public:
  std::unique_ptr<SourceTree> OpenSource(const std::string& folder, const std::string& output) override {
    auto tree = std::make_unique<WindowsTree>(Wide(folder), Wide(output), *this);
    tree->RootModified();
    return tree;
  }
  std::unique_ptr<OutputFile> CreateImage(const std::string& output) override {
    const std::string shown = TemporaryImagePath(output);
    const std::wstring temporary = Extended(Wide(shown));
    RemoveLeftover(temporary);  // of a run that was killed
    HANDLE handle = CreateFileW(temporary.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                CREATE_NEW, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
      throw WriterError(shown, SystemReason("Das Abbild kann nicht angelegt werden", GetLastError()));
    return std::make_unique<WindowsOutput>(handle, temporary, output);
  }
  void Out(const std::string& text) override { Print(GetStdHandle(STD_OUTPUT_HANDLE), text); }
  void Error(const std::string& text) override { Print(GetStdHandle(STD_ERROR_HANDLE), text); }
  std::int64_t Now() override { return static_cast<std::int64_t>(std::time(nullptr)); }
  std::uint64_t Microseconds() override {
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                          std::chrono::system_clock::now().time_since_epoch())
                                          .count());
  }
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
    // Without best fit: what the code page cannot show becomes "?", never another letter.
    const int size = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, crlf.data(), static_cast<int>(crlf.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string ansi(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, crlf.data(), static_cast<int>(crlf.size()), ansi.data(), size,
                        nullptr, nullptr);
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
