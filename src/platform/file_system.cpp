/*
 * Reads, writes, resolves and removes files through Win32 calls. Text reading runs from raw bytes
 * through decoding by byte order mark to lines. Resolving and removing share one idea: open a
 * handle, then ask the system for that handle's final path, so that decisions rest on what was
 * really opened and not on the spelling passed in. ReadBytes and the text functions raise
 * AppError; the others raise none of their own and report through their results.
 */
#include "platform/file_system.h"

#include <windows.h>
#include <winternl.h>

#include <algorithm>
#include <climits>

#include "platform/error_report.h"
#include "platform/text_lines.h"
#include "platform/unique_handle.h"
#include "platform/utf8.h"

namespace platform {
namespace {

std::wstring Decode(const std::string& bytes) {
  if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) return FromUtf8(std::string_view(bytes).substr(3));
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xFE) {
    // The mark takes two bytes and each unit two more, low byte first: 41 00 gives 0x0041. An odd
    // last byte is left out, so 7 bytes give (7 - 2) / 2 = 2 units.
    std::wstring text((bytes.size() - 2) / 2, L'\0');
    for (size_t i = 0; i < text.size(); ++i)
      text[i] = static_cast<wchar_t>(static_cast<unsigned char>(bytes[2 + 2 * i]) |
                                     (static_cast<unsigned char>(bytes[3 + 2 * i]) << 8));
    return text;
  }
  // The conversion below treats a length of 0 as an error, so empty input is answered here.
  if (bytes.empty()) return {};
  const int length = MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  std::wstring text(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(), length);
  return text;
}

}  // namespace

std::wstring Joined(const std::wstring& folder, const std::wstring& name) {
  // An empty folder gives the bare name, a relative path. "C:\" and "x" give "C:\x", "C:\a" and
  // "x" give "C:\a\x".
  return folder.empty() || folder.back() == L'\\' ? folder + name : folder + L"\\" + name;
}

bool FileExists(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool DirectoryExists(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  // INVALID_FILE_ATTRIBUTES has every bit set, so without the first test a missing path would pass
  // for a folder.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool CreateFolder(const std::wstring& path) { return CreateDirectoryW(path.c_str(), nullptr) != FALSE; }

bool CreateFolders(const std::wstring& path) {
  if (path.empty() || DirectoryExists(path)) return DirectoryExists(path);
  // Starting at size - 2 skips a trailing backslash: in "C:\a\b\" the cut is at 4 and the parent
  // is "C:\a".
  const size_t cut = path.find_last_of(L'\\', path.size() - 2);
  // For "C:\a" the cut is 2 and the backslash is kept, giving "C:\"; "C:" alone would mean the
  // current folder of that drive. The recursion ends at the first folder that exists.
  if (cut != std::wstring::npos && cut > 0 && !CreateFolders(path.substr(0, cut + (path[cut - 1] == L':' ? 1 : 0))))
    return false;
  // The second test accepts a folder that someone else created since the check above.
  return CreateFolder(path) || DirectoryExists(path);
}

ReadResult ReadBytesUpTo(const std::wstring& path, unsigned long long limit) {
  ReadResult result;
  // Sharing write access lets a file be read while another process has it open for writing,
  // provided that process shares reading.
  UniqueHandle file{CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr)};
  if (!file.Valid()) {
    result.error = GetLastError();
    return result;
  }
  char buffer[65536];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(file.Get(), buffer, sizeof(buffer), &got, nullptr)) {
      result.error = GetLastError();
      // What was read so far is dropped, so a failed result never carries part of a file.
      result.bytes.clear();
      return result;
    }
    if (got == 0) break;
    // With a limit of 100000 and a file of 150000 bytes, the second block would reach 131072, so
    // only 34464 bytes of it are kept. A file of exactly the limit is not truncated, as the next
    // read returns 0.
    if (result.bytes.size() + got > limit) {
      result.bytes.append(buffer, static_cast<size_t>(limit - result.bytes.size()));
      result.truncated = true;
      break;
    }
    result.bytes.append(buffer, got);
  }
  result.ok = true;
  return result;
}

std::string ReadBytes(const std::wstring& path) {
  // The largest possible limit, so truncated need not be looked at here.
  ReadResult read = ReadBytesUpTo(path, ~0ull);
  if (!read.ok) throw AppError(SystemErrorText(read.error));
  return std::move(read.bytes);
}

std::vector<std::wstring> ReadTextLines(const std::wstring& path) {
  return SplitLines(Decode(ReadBytes(path)));
}

void WriteTextLines(const std::wstring& path, const std::vector<std::wstring>& lines) {
  std::wstring text;
  for (const std::wstring& line : lines) text += line + L"\r\n";
  std::string bytes;
  // An empty list skips the conversion, which rejects length 0, but still creates an empty file
  // below.
  if (!text.empty()) {
    const int length = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    bytes.resize(static_cast<size_t>(length));
    WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), bytes.data(), length, nullptr, nullptr);
  }
  // CREATE_ALWAYS empties an existing file before the new text goes in; ReplaceFileContents keeps
  // the old contents until the new ones are complete.
  UniqueHandle file{
      CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr)};
  if (!file.Valid()) RaiseLastError();
  DWORD written = 0;
  if (!WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr)) RaiseLastError();
}

std::wstring FinalPathOf(void* handle) {
  std::wstring final(32768, L'\0');
  const DWORD length = GetFinalPathNameByHandleW(static_cast<HANDLE>(handle), final.data(),
                                                 static_cast<DWORD>(final.size()), FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  // On success the length excludes the NUL; when the buffer is too small it is the size needed.
  // Both that case and 0 go on to the object name.
  if (length > 0 && length < final.size()) {
    final.resize(length);
  } else {
    // Wine answers only up to MAX_PATH there; the object's name says the same, as "\??\C:\…".
    std::vector<LONGLONG> buffer(65536 / sizeof(LONGLONG));
    ULONG got = 0;
    constexpr auto kObjectNameInformation = static_cast<OBJECT_INFORMATION_CLASS>(1);
    if (!NT_SUCCESS(NtQueryObject(static_cast<HANDLE>(handle), kObjectNameInformation, buffer.data(),
                                  static_cast<ULONG>(buffer.size() * sizeof(LONGLONG)), &got)))
      return {};
    // The characters lie in the same buffer behind this structure, and Length counts bytes, not
    // characters.
    const auto* name = reinterpret_cast<const UNICODE_STRING*>(buffer.data());
    final.assign(name->Buffer, name->Length / sizeof(wchar_t));
    // Other object names, such as those beginning with "\Device\", have no drive spelling to
    // compare with and count as unknown.
    if (final.rfind(L"\\??\\", 0) != 0) return {};
    final[1] = L'\\';  // "\\?\…", as the system's own answer begins
  }
  // Tested before the shorter prefix, which it also matches. "\\?\UNC\server\share" is cut at 7 to
  // "\server\share" and gets one more backslash in front.
  if (final.rfind(L"\\\\?\\UNC\\", 0) == 0) return L"\\" + final.substr(7);
  if (final.rfind(L"\\\\?\\", 0) == 0) return final.substr(4);
  return final;
}

bool SamePath(const std::wstring& a, const std::wstring& b) {
  // Compares text only: a short name and the long name of one file differ, so callers that need
  // certainty pass final paths.
  return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
         CSTR_EQUAL;
}

std::optional<ResolvedFolder> ResolveFolder(const std::wstring& path) {
  // These attributes describe the named entry itself, while the handle opened below follows a
  // link. That is why isLink comes from here and the identity from the handle.
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return std::nullopt;
  // A folder can be opened only with FILE_FLAG_BACKUP_SEMANTICS.
  UniqueHandle folder{CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS, nullptr)};
  if (!folder.Valid()) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(folder.Get(), &info)) return std::nullopt;
  ResolvedFolder resolved;
  resolved.path = FinalPathOf(folder.Get());
  if (resolved.path.empty()) return std::nullopt;
  resolved.volume = info.dwVolumeSerialNumber;
  // The two halves form one number: high 1 and low 2 give 0x100000002. It identifies a folder only
  // together with the volume.
  resolved.index = static_cast<unsigned long long>(info.nFileIndexHigh) << 32 | info.nFileIndexLow;
  resolved.isLink = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  return resolved;
}

std::optional<ResolvedFile> ResolveFile(const std::wstring& path) {
  if (!FileExists(path)) return std::nullopt;
  UniqueHandle file{CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr)};
  BY_HANDLE_FILE_INFORMATION info{};
  if (!file.Valid() || !GetFileInformationByHandle(file.Get(), &info)) return std::nullopt;
  // The values follow the field order of ResolvedFile: path, volume, index.
  ResolvedFile resolved{FinalPathOf(file.Get()), info.dwVolumeSerialNumber,
                        static_cast<unsigned long long>(info.nFileIndexHigh) << 32 | info.nFileIndexLow};
  if (resolved.path.empty()) return std::nullopt;
  return resolved;
}

bool RemoveFileEntry(const std::wstring& path) {
  if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) return true;
  const size_t cut = path.find_last_of(L'\\');
  // The parent may be reached through links; only the last part must not be followed. Keeping the
  // backslash makes the parent of "C:\x" "C:\" and not "C:". A bare name without a backslash is
  // refused.
  const auto folder = cut == std::wstring::npos ? std::nullopt : ResolveFolder(path.substr(0, cut + 1));
  if (!folder) return false;
  // Opens a link itself instead of its target. Without FILE_FLAG_BACKUP_SEMANTICS a folder cannot
  // be opened, so folders are never removed here.
  UniqueHandle entry{CreateFileW(path.c_str(), DELETE | FILE_READ_ATTRIBUTES,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_OPEN_REPARSE_POINT, nullptr)};
  // A handle to anything but the entry itself (what a link points to) is never acted on.
  if (!entry.Valid() || !SamePath(FinalPathOf(entry.Get()), Joined(folder->path, path.substr(cut + 1))))
    return false;
  FILE_DISPOSITION_INFO disposition{TRUE};
  if (!SetFileInformationByHandle(entry.Get(), FileDispositionInfo, &disposition, sizeof(disposition))) return false;
  // The entry goes only when its handle closes, so this must come before the final check. Another
  // process's open handle may still keep it there, which then gives false.
  entry.Reset();
  return GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES;
}

std::wstring FullPath(const std::wstring& path) {
  // The first length includes the NUL and the second does not: for "C:\a" they are 5 and 4, so the
  // resize drops the NUL.
  const DWORD length = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (length == 0) return path;
  std::wstring full(length, L'\0');
  const DWORD got = GetFullPathNameW(path.c_str(), length, full.data(), nullptr);
  full.resize(got);
  return full;
}

std::wstring UserPath(const std::wstring& text) {
  if (text.find_first_not_of(L" \t") == std::wstring::npos) return text;
  return FullPath(text);
}

unsigned long long LastWriteTime(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return 0;
  return static_cast<unsigned long long>(data.ftLastWriteTime.dwHighDateTime) << 32 | data.ftLastWriteTime.dwLowDateTime;
}

// The current time on the same scale as LastWriteTime, so the two can be compared or subtracted.
unsigned long long Now() {
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  return static_cast<unsigned long long>(now.dwHighDateTime) << 32 | now.dwLowDateTime;
}

bool ReplaceFileContents(const std::wstring& path, const std::string& bytes) {
  std::wstring temporary;
  {
    UniqueHandle file;
    // Lying beside the target keeps the new file on the same volume, so the final move is a
    // rename.
    const std::wstring stem = path + L"." + std::to_wstring(GetCurrentProcessId()) + L"-";
    // CREATE_NEW never opens an existing file; a taken name moves on to the next number, for
    // example from "-5000.new" to "-5001.new", for at most 100 tries.
    for (ULONGLONG n = GetTickCount64(), tries = 0; !file.Valid() && tries < 100; ++n, ++tries) {
      temporary = stem + std::to_wstring(n) + L".new";
      file.Reset(CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
      const DWORD error = !file.Valid() ? GetLastError() : ERROR_SUCCESS;
      // A name taken by a leftover (present, read-only or locked) is passed over; anything
      // else means the folder cannot take the file.
      if (error != ERROR_SUCCESS && error != ERROR_FILE_EXISTS && error != ERROR_ACCESS_DENIED &&
          error != ERROR_SHARING_VIOLATION)
        return false;
    }
    if (!file.Valid()) return false;
    DWORD written = 0;
    // Flushed before the move, so that the target's name does not come to stand for data not yet
    // on the disk.
    const bool ok = WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                    written == bytes.size() && FlushFileBuffers(file.Get());
    if (!ok) {
      // Closing and deleting may change the last error, which the caller reads, so it is kept and
      // put back.
      const DWORD error = GetLastError();
      file.Reset();
      DeleteFileW(temporary.c_str());
      SetLastError(error);
      return false;
    }
  }
  // The inner block has closed the file by now; it was opened without sharing, and the move would
  // fail while it was open.
  if (!MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    const DWORD error = GetLastError();
    DeleteFileW(temporary.c_str());
    SetLastError(error);
    return false;
  }
  return true;
}

unsigned long long FileSize(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return 0;
  return (static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

bool ReadBytesAt(const std::wstring& path, unsigned long long offset, size_t size, std::string& out) {
  UniqueHandle file{CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr)};
  LARGE_INTEGER at{};
  at.QuadPart = static_cast<LONGLONG>(offset);
  // An offset above LLONG_MAX would turn negative in the cast. An offset beyond the end passes the
  // seek, and the first read then returns 0 bytes.
  if (!file.Valid() || offset > static_cast<unsigned long long>(LLONG_MAX) ||
      !SetFilePointerEx(file.Get(), at, nullptr, FILE_BEGIN))
    return false;
  out.assign(size, '\0');
  size_t got = 0;
  // A read may return less than asked, so it repeats in pieces of up to 1 MiB: 2.5 MiB takes at
  // least three. After false, out may be partly filled and is not to be used; a size of 0 succeeds
  // with out empty.
  while (got < size) {
    DWORD now = 0;
    if (!ReadFile(file.Get(), out.data() + got, static_cast<DWORD>(std::min<size_t>(size - got, 1 << 20)), &now,
                  nullptr) ||
        now == 0)
      return false;
    got += now;
  }
  return true;
}

}  // namespace platform
