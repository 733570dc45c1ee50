/*
 * Lists a source folder and opens its files through Win32 handles, tying each later access to what
 * was listed. The constructor resolves the root and the identities of the excluded files; List
 * then reports entries with volume number and file index. That identity comes back as `listed`
 * when a subfolder is listed or a file opened, and a mismatch ends in a WriterError. Relative
 * paths use "/" and are empty for the root; they become extended Windows paths just before each
 * call.
 */
#include "writer_common/windows_tree.h"

#include <optional>
#include <utility>

#include "writer_common/text.h"

namespace writer {
namespace {

// Owns the handle and closes it on destruction. Read goes on from the file position; ReadAt names
// its own offset but moves that position too, as the handle is synchronous, so a Read after it
// continues from there.
class WindowsFile : public SourceFile {
 public:
  WindowsFile(HANDLE handle, std::string path) : handle_(handle), path_(std::move(path)) {}
  ~WindowsFile() override { CloseHandle(handle_); }
  std::size_t Read(std::uint8_t* buffer, std::size_t size) override {
    DWORD got = 0;
    // ReadFile takes a 32-bit count, so one call asks for at most 1 GiB. The caller may get less
    // than size, and gets 0 at the end of the file.
    const DWORD ask = static_cast<DWORD>(size > 0x40000000 ? 0x40000000 : size);
    if (!ReadFile(handle_, buffer, ask, &got, nullptr))
      throw WriterError(path_, SystemReason("Die Datei kann nicht gelesen werden", GetLastError()));
    return got;
  }
  // All or nothing: false on a read error or when the file ends before size bytes, in which case
  // the buffer may be partly filled. Unlike Read it does not throw.
  bool ReadAt(std::uint64_t offset, void* buffer, std::size_t size) override {
    auto* into = static_cast<std::uint8_t*>(buffer);
    while (size > 0) {
      OVERLAPPED at{};
      // The offset travels in two 32-bit halves: 0x100000010 becomes Offset 0x10 and OffsetHigh 1.
      at.Offset = static_cast<DWORD>(offset);
      at.OffsetHigh = static_cast<DWORD>(offset >> 32);
      DWORD got = 0;
      const DWORD ask = static_cast<DWORD>(size > 0x40000000 ? 0x40000000 : size);
      if (!ReadFile(handle_, into, ask, &got, &at) || got == 0) return false;
      into += got;
      offset += got;
      size -= got;
    }
    return true;
  }

 private:
  HANDLE handle_;
  std::string path_;
};

// A WindowsExclusion with its file already looked up, so that entries can be compared by identity
// without opening the excluded file again.
struct Excluded {
  std::wstring name;
  Identity identity;
  std::uint64_t size = 0;
  bool bySize = false;
  std::string refusal;
};

class WindowsTree : public SourceTree {
 public:
  WindowsTree(std::wstring root, const std::vector<WindowsExclusion>& exclusions,
              std::function<void(const std::string&)> note)
      : shownRoot_(std::move(root)), root_(Extended(shownRoot_)), note_(std::move(note)) {
    for (const WindowsExclusion& exclusion : exclusions) {
      Excluded excluded;
      excluded.name = FileName(exclusion.path);
      excluded.refusal = exclusion.refusal;
      excluded.bySize = exclusion.bySize;
      DWORD ignored = 0;
      // The lookup happens once, here. A file that cannot be opened now has no identity and its
      // exclusion is dropped, so an output file must exist before the tree is made.
      if (const auto facts = FactsOf(Extended(exclusion.path), ignored)) {
        excluded.identity = facts->identity;
        excluded.size = facts->size;
      }
      if (excluded.identity.known) excluded_.push_back(std::move(excluded));
    }
    // "\\?\D:\" becomes "\\?\D:": paths below are joined with one backslash, and an
    // extended path takes a doubled one literally.
    while (!root_.empty() && root_.back() == L'\\') root_.pop_back();
    if (!shownRoot_.empty() && shownRoot_.back() == L'\\') shownRoot_.pop_back();
    DWORD error = 0;
    // The backslash is put back for this call because "\\?\D:" alone names the volume, not its
    // root folder. If the lookup fails, realRoot_ stays empty and Inside accepts every path.
    if (const auto facts = FactsOf(root_ + L"\\", error)) realRoot_ = facts->finalPath;
    while (!realRoot_.empty() && realRoot_.back() == L'\\') realRoot_.pop_back();
  }

  bool SameName(std::string_view a, std::string_view b) const override {
    // As the file system finds names: without regard to case.
    return SameText(Wide(std::string(a)), Wide(std::string(b)));
  }

  // Calls take for each entry while the search is still open; whatever take or Entry throws ends
  // the listing and reaches the caller.
  void List(const std::string& folder, const EntryIdentity& listed,
            const std::function<void(SourceEntry&&)>& take) override {
    const std::wstring path = Full(folder);
    // The folder listed by its parent, not a junction or folder link that took its name; each
    // file below is checked again when it is opened.
    HANDLE handle = CreateFileW((path + L"\\").c_str(), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
      throw WriterError::InFolder(HostPath(folder), SystemReason("Der Ordner kann nicht gelesen werden", GetLastError()));
    BY_HANDLE_FILE_INFORMATION info;
    // The result is kept so the handle can be closed before any throw; info is looked at only when
    // the call succeeded.
    const bool read = GetFileInformationByHandle(handle, &info);
    CloseHandle(handle);
    // (The source folder itself may be a link: the user named it.)
    if (!read || (!folder.empty() && (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) ||
        !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || !listed.Same(info.dwVolumeSerialNumber, FileIndex(info)))
      throw WriterError::InFolder(HostPath(folder), "Der Ordner wurde während des Schreibens ersetzt.");
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileExW((path + L"\\*").c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr,
                                   FIND_FIRST_EX_LARGE_FETCH);
    if (find == INVALID_HANDLE_VALUE)
      throw WriterError::InFolder(HostPath(folder),
                                  SystemReason("Der Ordner kann nicht gelesen werden", GetLastError()));
    try {
      do {
        const std::wstring name = data.cFileName;
        // Taking "." or ".." as folders would lead a recursive caller round in circles or out of
        // the tree.
        if (name == L"." || name == L"..") continue;
        if (auto entry = Entry(folder, path + L"\\" + name, name, data)) take(std::move(*entry));
      } while (FindNextFileW(find, &data));
    } catch (...) {
      // The search handle has no owning object, so it must be closed by hand on this path as well.
      FindClose(find);
      throw;
    }
    // Read before FindClose, which may overwrite it. The loop ends on any failure of
    // FindNextFileW, and only ERROR_NO_MORE_FILES means the folder was read to its end.
    const DWORD error = GetLastError();
    FindClose(find);
    if (error != ERROR_NO_MORE_FILES)
      throw WriterError::InFolder(HostPath(folder), SystemReason("Der Ordner kann nicht gelesen werden", error));
  }

  // Writing is not shared: the open fails while another process has the file open for writing, and
  // none can begin to write until the returned object is destroyed. Renaming and deleting remain
  // possible.
  std::unique_ptr<SourceFile> Open(const std::string& file, const EntryIdentity& listed) override {
    // A link is not followed unless the listing took it as the file inside the folder it
    // leads to; either way the file opened must be the one listed.
    HANDLE handle = CreateFileW(Full(file).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING,
                                FILE_FLAG_SEQUENTIAL_SCAN | (listed.viaLink ? 0 : FILE_FLAG_OPEN_REPARSE_POINT), nullptr);
    if (handle == INVALID_HANDLE_VALUE)
      throw WriterError(HostPath(file), SystemReason("Die Datei kann nicht geöffnet werden", GetLastError()));
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(handle, &info) ||
        ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) && !listed.viaLink) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || !listed.Same(info.dwVolumeSerialNumber, FileIndex(info))) {
      // No WindowsFile owns the handle yet, so it is closed here before the throw.
      CloseHandle(handle);
      throw WriterError(HostPath(file), "Die Datei wurde während des Schreibens ersetzt.");
    }
    return std::make_unique<WindowsFile>(handle, HostPath(file));
  }

  // The path as handed to Windows, while HostPath gives the user's spelling: with root "D:\data",
  // "a/b.txt" is "\\?\D:\data\a\b.txt" here and "D:\data\a\b.txt" there.
  std::string OpenedPath(const std::string& path) const override { return Utf8(Full(path)); }

  std::string HostPath(const std::string& path) const override {
    std::wstring shown = shownRoot_;
    if (!path.empty()) shown += L"\\" + Backslashed(path);
    return Utf8(shown);
  }

  // Also serves as the check that the root exists and is a folder; OpenWindowsTree calls it for
  // that alone.
  std::int64_t RootModified() override {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW((root_ + L"\\").c_str(), GetFileExInfoStandard, &data) ||
        !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
      throw WriterError::InFolder(Utf8(shownRoot_), "Der Quellordner fehlt oder ist kein Ordner.");
    return UnixSeconds(data.ftLastWriteTime);
  }

 private:
  // Must join the halves just as ListedIdentity does, since List and Open compare the two results:
  // high 1 and low 2 give 0x100000002 in both.
  static std::uint64_t FileIndex(const BY_HANDLE_FILE_INFORMATION& info) {
    return (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  }
  static EntryIdentity ListedIdentity(const Identity& identity, bool viaLink) {
    if (!identity.known) return {};
    return {identity.volume, (static_cast<std::uint64_t>(identity.high) << 32) | identity.low, true, viaLink};
  }
  // Needed because an extended path does not treat "/" as a separator.
  static std::wstring Backslashed(const std::string& relative) {
    std::wstring wide = Wide(relative);
    for (wchar_t& c : wide)
      if (c == L'/') c = L'\\';
    return wide;
  }
  std::wstring Full(const std::string& relative) const {
    return relative.empty() ? root_ : root_ + L"\\" + Backslashed(relative);
  }

  // Returns nullopt for an entry to leave out and throws for one that must stop the run. Folders
  // are settled first, so the exclusions and the Inside test apply to files alone.
  std::optional<SourceEntry> Entry(const std::string& folder, const std::wstring& full, const std::wstring& name,
                                   const WIN32_FIND_DATAW& data) {
    const auto utf8 = Utf16ToUtf8(std::u16string(name.begin(), name.end()));
    if (!utf8) throw WriterError(HostPath(folder) + "\\" + Utf8(name), "Der Name ist kein gültiges Unicode.");
    const std::string relative = folder.empty() ? *utf8 : folder + "/" + *utf8;
    const bool link = data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      if (link) {  // a junction or folder link could lead back into the tree: it is not followed
        note_("Hinweis: Ordnerverknüpfung ausgelassen: " + HostPath(relative));
        return std::nullopt;
      }
      DWORD error = 0;
      // The identity taken here is what List checks when the caller goes down into this folder.
      const auto facts = FactsOf(full + L"\\", error, true);
      if (!facts) throw WriterError::InFolder(HostPath(relative), SystemReason("Der Ordner kann nicht gelesen werden", error));
      return SourceEntry{*utf8, true, 0, UnixSeconds(data.ftLastWriteTime), ListedIdentity(facts->identity, false)};
    }
    // Every file is opened once here: the listing shows a link, not where it leads (and
    // under Wine a Unix link does not show at all), and every file's identity is kept, so
    // what is opened later is the file listed here.
    const std::uint64_t listedSize = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    // Decides where the reported size and time come from. For a link the listing describes the
    // link itself, so the opened target's values are used, as they are for a file whose name or
    // size fits an exclusion; other files keep the listing's values.
    bool details = link;
    for (const Excluded& excluded : excluded_)
      details = details || SameText(name, excluded.name) || (excluded.bySize && listedSize == excluded.size);
    DWORD error = 0;
    const auto facts = FactsOf(full, error, true);
    if (!facts)
      throw WriterError(HostPath(relative), SystemReason(link ? "Die Verknüpfung führt zu keiner Datei"
                                                              : "Der Eintrag kann nicht gelesen werden",
                                                         error));
    // Runs before the Inside test, so a link to an excluded file outside the folder is still
    // refused or skipped under its exclusion instead of being noted as a link leading out.
    for (const Excluded& excluded : excluded_) {
      if (!(facts->identity == excluded.identity)) continue;
      if (excluded.refusal.empty()) return std::nullopt;
      throw WriterError(HostPath(relative), excluded.refusal);
    }
    if (!Inside(facts->finalPath)) {
      note_("Hinweis: Verknüpfung aus dem Quellordner hinaus ausgelassen: " + HostPath(relative));
      return std::nullopt;
    }
    // Keeps whether the entry was a link, since Open follows a link only when this is set.
    const EntryIdentity identity = ListedIdentity(facts->identity, link);
    if (!details) return SourceEntry{*utf8, false, listedSize, UnixSeconds(data.ftLastWriteTime), identity};
    return SourceEntry{*utf8, false, facts->size, UnixSeconds(facts->modified), identity};
  }

  // Whether a file's real place lies below the source folder's real place.
  bool Inside(const std::wstring& finalPath) const {
    if (realRoot_.empty() || finalPath.empty()) return true;  // not known: as listed
    // The backslash test keeps a sibling with the same beginning out: for root "\\?\D:\data", 11
    // characters long, "\\?\D:\data2\x" has "2" at index 11. The length test demands at least one
    // character after the backslash.
    return finalPath.size() > realRoot_.size() + 1 && finalPath[realRoot_.size()] == L'\\' &&
           SameText(std::wstring_view(finalPath).substr(0, realRoot_.size()), realRoot_);
  }

  // Must stay declared before root_: members are initialised in this order, and root_ is computed
  // from shownRoot_ after the parameter has been moved into it.
  std::wstring shownRoot_;
  std::wstring root_;
  std::wstring realRoot_;
  std::vector<Excluded> excluded_;
  std::function<void(const std::string&)> note_;
};

}  // namespace

// Follows links and compares no identity, as there is no listing to compare with; errors show the
// path as given.
std::unique_ptr<SourceFile> OpenWindowsFile(const std::wstring& path) {
  HANDLE handle = CreateFileW(Extended(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (handle == INVALID_HANDLE_VALUE)
    throw WriterError(Utf8(path), SystemReason("Die Datei kann nicht geöffnet werden", GetLastError()));
  return std::make_unique<WindowsFile>(handle, Utf8(path));
}

std::unique_ptr<SourceTree> OpenWindowsTree(const std::wstring& root, const std::vector<WindowsExclusion>& exclusions,
                                            std::function<void(const std::string&)> note) {
  auto tree = std::make_unique<WindowsTree>(root, exclusions, std::move(note));
  // The value is dropped; the call is made to throw for a missing root, which the constructor lets
  // pass.
  tree->RootModified();
  return tree;
}

}  // namespace writer
