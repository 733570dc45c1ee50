// Paths, texts and file facts of the Windows front end.
#include "writer_common/windows_files.h"

#include "writer_common/text.h"

namespace writer {

// The text must be valid UTF-8. wchar_t has 16 bits on Windows, so the units carry over one for
// one.
std::wstring Wide(const std::string& utf8) {
  const std::u16string units = Utf8ToUtf16(utf8);
  return std::wstring(units.begin(), units.end());
}

// One unpaired surrogate turns the whole result into an empty string; a caller that must notice
// this calls Utf16ToUtf8 itself.
std::string Utf8(const std::wstring& wide) {
  return Utf16ToUtf8(std::u16string(wide.begin(), wide.end())).value_or(std::string());
}

std::string SystemReason(const char* what, DWORD error) {
  wchar_t* text = nullptr;
  // With ALLOCATE_BUFFER the system stores a pointer to its own buffer in text, hence the cast and
  // the LocalFree below. IGNORE_INSERTS is needed because no values for placeholders are passed.
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
      reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring message = length ? std::wstring(text, length) : L"Fehler " + std::to_wstring(error);
  if (text) LocalFree(text);
  // System texts usually end in a full stop and a line break; "Access denied.\r\n" is cut to
  // "Access denied" so that the closing ")." follows directly.
  while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' ' ||
                              message.back() == L'.'))
    message.pop_back();
  return std::string(what) + " (" + Utf8(message) + ").";
}

namespace {

// The first call returns the size with the terminating null, the second the length without it: for
// "C:\a" 5, then 4, so the resize drops the null.
std::wstring FullPath(const std::wstring& path) {
  const DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return path;
  std::wstring full(needed, L'\0');
  const DWORD length = GetFullPathNameW(path.c_str(), needed, full.data(), nullptr);
  full.resize(length);
  return full;
}

}  // namespace

// "\\?\C:\..." or "\\?\UNC\server\share\...": no length limit, no reinterpretation.
std::wstring Extended(const std::wstring& path) {
  // The path is made absolute first because Windows no longer resolves "..", "/" or relative parts
  // behind the "\\?\" prefix.
  const std::wstring full = FullPath(path);
  if (full.rfind(L"\\\\?\\", 0) == 0) return full;
  if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

// FILETIME counts steps of 100 nanoseconds from 1601, and 11644473600 seconds lie between 1601 and
// 1970. So 116444736000000000 ticks give 0, and earlier times come out negative.
std::int64_t UnixSeconds(const FILETIME& time) {
  const std::uint64_t ticks = (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  return static_cast<std::int64_t>(ticks / 10000000ull) - 11644473600ll;
}

// Sets error only when it returns nullopt. Without details, identity stays unknown and size and
// time stay zero.
std::optional<FileFacts> FactsOf(const std::wstring& extendedPath, DWORD& error, bool details) {
  // Links are followed, so the facts are the target's. BACKUP_SEMANTICS is what lets a folder be
  // opened.
  HANDLE handle = CreateFileW(extendedPath.c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    error = GetLastError();
    return std::nullopt;
  }
  FileFacts facts;
  BY_HANDLE_FILE_INFORMATION info;
  if (details) {
    if (!GetFileInformationByHandle(handle, &info)) {
      error = GetLastError();
      CloseHandle(handle);
      return std::nullopt;
    }
    facts.identity = {info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow, true};
    facts.size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    facts.modified = info.ftLastWriteTime;
  }
  wchar_t buffer[MAX_PATH];
  DWORD length = GetFinalPathNameByHandleW(handle, buffer, MAX_PATH, FILE_NAME_NORMALIZED);
  // On success the length excludes the null; when the buffer is too short it is the size needed
  // including it. If the second call fails too, finalPath is left empty.
  if (length > 0 && length < MAX_PATH) {
    facts.finalPath.assign(buffer, length);
  } else if (length >= MAX_PATH) {
    facts.finalPath.resize(length);
    length = GetFinalPathNameByHandleW(handle, facts.finalPath.data(), length, FILE_NAME_NORMALIZED);
    facts.finalPath.resize(length < facts.finalPath.size() ? length : 0);
  }
  CloseHandle(handle);
  return facts;
}

// A failure gives an identity that is not known, which compares equal to nothing, not even to
// itself.
Identity IdentityOf(const std::wstring& extendedPath) {
  DWORD error = 0;
  const auto facts = FactsOf(extendedPath, error);
  return facts ? facts->identity : Identity{};
}

std::wstring FileName(const std::wstring& path) {
  const std::size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

bool SameText(std::wstring_view a, std::wstring_view b) {
  return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
         CSTR_EQUAL;
}

}  // namespace writer
