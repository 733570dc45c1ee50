#include "platform/folder_tree.h"

#include <windows.h>
#include <winternl.h>

#include <memory>
#include <vector>

#include "platform/unique_handle.h"

namespace platform {
namespace {

// NtCreateFile's options, named as the driver kit names them.
constexpr ULONG kOpenExisting = 1;                  // FILE_OPEN
constexpr ULONG kSynchronousIo = 0x00000020;        // FILE_SYNCHRONOUS_IO_NONALERT
constexpr ULONG kForBackup = 0x00004000;            // FILE_OPEN_FOR_BACKUP_INTENT
constexpr ULONG kOpenReparsePoint = 0x00200000;     // FILE_OPEN_REPARSE_POINT
constexpr DWORD kListAccess = FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE;
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

struct Entry {
  std::wstring name;
  DWORD attributes = 0;
  unsigned long long id = 0;
  unsigned long long bytes = 0;
  unsigned long long allocated = 0;
};

struct Identity {
  DWORD attributes = 0;
  unsigned long volume = 0;
  unsigned long long index = 0;
};

bool IdentityOf(HANDLE handle, Identity& out) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(handle, &info)) return false;
  out.attributes = info.dwFileAttributes;
  out.volume = info.dwVolumeSerialNumber;
  out.index = static_cast<unsigned long long>(info.nFileIndexHigh) << 32 | info.nFileIndexLow;
  return true;
}

bool IsLink(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0; }
bool IsFolder(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }

// Everything the open folder lists, without "." and ".." (less when stop is set meanwhile).
std::vector<Entry> List(HANDLE folder, const std::atomic<bool>* stop = nullptr) {
  std::vector<Entry> entries;
  constexpr DWORD kBufferBytes = 64 * 1024;
  auto buffer = std::make_unique<LONGLONG[]>(kBufferBytes / sizeof(LONGLONG));  // aligned as the records need
  while (!(stop && *stop) && GetFileInformationByHandleEx(folder, FileIdBothDirectoryInfo, buffer.get(), kBufferBytes)) {
    const char* at = reinterpret_cast<const char*>(buffer.get());
    for (;;) {
      const auto* record = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(at);
      std::wstring name(record->FileName, record->FileNameLength / sizeof(wchar_t));
      if (name != L"." && name != L"..")
        entries.push_back({std::move(name), record->FileAttributes, static_cast<unsigned long long>(record->FileId.QuadPart),
                           static_cast<unsigned long long>(record->EndOfFile.QuadPart),
                           static_cast<unsigned long long>(record->AllocationSize.QuadPart)});
      if (record->NextEntryOffset == 0) break;
      at += record->NextEntryOffset;
    }
  }
  return entries;
}

// Opens the entry name of the open folder, relative to its handle, never through a link.
UniqueHandle OpenInside(HANDLE folder, const std::wstring& name, ACCESS_MASK access) {
  UNICODE_STRING text{};
  text.Buffer = const_cast<wchar_t*>(name.c_str());
  text.Length = text.MaximumLength = static_cast<USHORT>(name.size() * sizeof(wchar_t));
  OBJECT_ATTRIBUTES object{};
  InitializeObjectAttributes(&object, &text, OBJ_CASE_INSENSITIVE, folder, nullptr);
  IO_STATUS_BLOCK status{};
  HANDLE opened = nullptr;
  const NTSTATUS result = NtCreateFile(&opened, access | SYNCHRONIZE, &object, &status, nullptr, 0, kShareAll,
                                       kOpenExisting, kSynchronousIo | kForBackup | kOpenReparsePoint, nullptr, 0);
  return UniqueHandle(NT_SUCCESS(result) ? opened : nullptr);
}

UniqueHandle OpenFolder(const std::wstring& path, DWORD access) {
  return UniqueHandle(CreateFileW(path.c_str(), access, kShareAll, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
}

bool MarkForDeletion(HANDLE handle) {
  FILE_DISPOSITION_INFO disposition{TRUE};
  return SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof(disposition)) != FALSE;
}

// Deletes a read-only file without making it writable first (Windows 10 1809 and later).
bool MarkReadOnlyForDeletion(HANDLE handle) {
  constexpr auto kDispositionEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(21);  // FileDispositionInfoEx
  constexpr ULONG kDelete = 0x1, kIgnoreReadOnly = 0x10;
  ULONG flags = kDelete | kIgnoreReadOnly;
  return SetFileInformationByHandle(handle, kDispositionEx, &flags, sizeof(flags)) != FALSE;
}

unsigned long NameCount(HANDLE handle) {
  FILE_STANDARD_INFO standard{};
  return GetFileInformationByHandleEx(handle, FileStandardInfo, &standard, sizeof(standard)) ? standard.NumberOfLinks
                                                                                              : 0;
}

// One folder of the walk: its open handle, its path and what it listed.
struct Level {
  UniqueHandle handle;
  std::wstring path;
  std::vector<Entry> entries;
  size_t next = 0;
  size_t leftBefore = 0;  // what was left before the walk came here
};

// Deletes the open file: a read-only one is made writable first unless that would make
// its other names (hard links elsewhere) writable too.
bool DeleteOpenFile(HANDLE file, DWORD attributes) {
  if (!(attributes & FILE_ATTRIBUTE_READONLY)) return MarkForDeletion(file);
  if (MarkReadOnlyForDeletion(file)) return true;
  if (NameCount(file) != 1) return false;
  FILE_BASIC_INFO basic{};
  basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
  return SetFileInformationByHandle(file, FileBasicInfo, &basic, sizeof(basic)) && MarkForDeletion(file);
}

}  // namespace

FolderSize FolderBytes(const std::wstring& path, const std::atomic<bool>* stop) {
  FolderSize total;
  std::vector<Level> levels;
  UniqueHandle root = OpenFolder(path, kListAccess);
  if (!root.Valid()) return total;
  levels.push_back({std::move(root), path, {}, 0, 0});
  levels.back().entries = List(levels.back().handle.Get(), stop);
  while (!levels.empty() && !(stop && *stop)) {
    Level& level = levels.back();
    if (level.next == level.entries.size()) {
      levels.pop_back();
      continue;
    }
    const Entry& entry = level.entries[level.next++];
    if (IsLink(entry.attributes)) continue;
    if (!IsFolder(entry.attributes)) {
      total.length += entry.bytes;
      total.allocated += entry.allocated;
      continue;
    }
    UniqueHandle inner = OpenInside(level.handle.Get(), entry.name, kListAccess);
    if (!inner.Valid()) continue;
    std::vector<Entry> entries = List(inner.Get(), stop);
    levels.push_back({std::move(inner), {}, std::move(entries), 0, 0});  // level is not used after this
  }
  return total;
}

DeleteOutcome DeleteFolderTree(const ResolvedFolder& judged) {
  constexpr DWORD kFolderAccess = kListAccess | DELETE;
  DeleteOutcome outcome;
  UniqueHandle root = OpenFolder(judged.path, kFolderAccess);
  Identity rootIdentity;
  if (!root.Valid() || !IdentityOf(root.Get(), rootIdentity) || IsLink(rootIdentity.attributes) ||
      !IsFolder(rootIdentity.attributes) || rootIdentity.volume != judged.volume || rootIdentity.index != judged.index) {
    outcome.judged = false;
    return outcome;
  }
  std::vector<std::wstring>& left = outcome.left;
  std::vector<Level> levels;
  levels.push_back({std::move(root), judged.path, {}, 0, 0});
  levels.back().entries = List(levels.back().handle.Get());
  while (!levels.empty()) {
    Level& level = levels.back();
    if (level.next == level.entries.size()) {
      // Goes when its handle closes, if it is empty by then; named only when nothing in it was.
      if (!MarkForDeletion(level.handle.Get()) && left.size() == level.leftBefore) left.push_back(level.path);
      levels.pop_back();
      continue;
    }
    const Entry& entry = level.entries[level.next++];
    const std::wstring path = Joined(level.path, entry.name);
    const bool folder = IsFolder(entry.attributes) && !IsLink(entry.attributes);
    UniqueHandle opened = OpenInside(level.handle.Get(), entry.name,
                                     folder ? kFolderAccess : DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES);
    Identity identity;
    // Only the entry itself is acted on: a handle whose final path is another place was
    // opened through a link, and what it points to stays untouched, wherever it lies.
    if (!opened.Valid() || !IdentityOf(opened.Get(), identity) || identity.volume != rootIdentity.volume ||
        !SamePath(FinalPathOf(opened.Get()), path)) {
      left.push_back(path);
      continue;
    }
    if (IsLink(entry.attributes) || IsLink(identity.attributes)) {
      if (!IsLink(identity.attributes) || !MarkForDeletion(opened.Get())) left.push_back(path);
      continue;
    }
    // Swapped since the listing (for another file or folder): left alone.
    if (identity.index != entry.id || IsFolder(identity.attributes) != folder) {
      left.push_back(path);
      continue;
    }
    if (folder) {
      std::vector<Entry> entries = List(opened.Get());
      const size_t leftBefore = left.size();
      levels.push_back({std::move(opened), path, std::move(entries), 0, leftBefore});  // level is not used after this
      continue;
    }
    if (!DeleteOpenFile(opened.Get(), identity.attributes)) left.push_back(path);
  }
  if (left.empty() && GetFileAttributesW(judged.path.c_str()) != INVALID_FILE_ATTRIBUTES) left.push_back(judged.path);
  return outcome;
}

void DeleteFolderTree(const std::wstring& path) {
  const auto folder = ResolveFolder(path);
  if (folder && !folder->isLink) DeleteFolderTree(*folder);
}

}  // namespace platform
