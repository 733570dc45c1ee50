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

void MarkForDeletion(HANDLE handle) {
  FILE_DISPOSITION_INFO disposition{TRUE};
  SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof(disposition));
}

// One folder of the walk: its open handle and what it listed.
struct Level {
  UniqueHandle handle;
  std::vector<Entry> entries;
  size_t next = 0;
};

}  // namespace

FolderSize FolderBytes(const std::wstring& path, const std::atomic<bool>* stop) {
  FolderSize total;
  std::vector<Level> levels;
  UniqueHandle root = OpenFolder(path, kListAccess);
  if (!root.Valid()) return total;
  levels.push_back({std::move(root), {}, 0});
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
    levels.push_back({std::move(inner), std::move(entries), 0});  // level is not used after this
  }
  return total;
}

bool DeleteFolderTree(const ResolvedFolder& judged) {
  constexpr DWORD kFolderAccess = kListAccess | DELETE;
  UniqueHandle root = OpenFolder(judged.path, kFolderAccess);
  Identity rootIdentity;
  if (!root.Valid() || !IdentityOf(root.Get(), rootIdentity) || IsLink(rootIdentity.attributes) ||
      !IsFolder(rootIdentity.attributes) || rootIdentity.volume != judged.volume || rootIdentity.index != judged.index)
    return false;
  std::vector<Level> levels;
  levels.push_back({std::move(root), {}, 0});
  levels.back().entries = List(levels.back().handle.Get());
  while (!levels.empty()) {
    Level& level = levels.back();
    if (level.next == level.entries.size()) {
      MarkForDeletion(level.handle.Get());  // goes when its handle closes, if it is empty by then
      levels.pop_back();
      continue;
    }
    const Entry& entry = level.entries[level.next++];
    const bool folder = IsFolder(entry.attributes) && !IsLink(entry.attributes);
    UniqueHandle opened = OpenInside(level.handle.Get(), entry.name,
                                     folder ? kFolderAccess : DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES);
    Identity identity;
    if (!opened.Valid() || !IdentityOf(opened.Get(), identity) || identity.volume != rootIdentity.volume) continue;
    if (IsLink(entry.attributes)) {
      // Only the link itself is deleted. A system that opens what it points to instead
      // (no reparse point on the handle) leaves the link where it is.
      if (IsLink(identity.attributes)) MarkForDeletion(opened.Get());
      continue;
    }
    // Swapped since the listing (for a link, or another folder): left alone.
    if (identity.index != entry.id || IsLink(identity.attributes) || IsFolder(identity.attributes) != folder) continue;
    if (folder) {
      std::vector<Entry> entries = List(opened.Get());
      levels.push_back({std::move(opened), std::move(entries), 0});  // level is not used after this
      continue;
    }
    if (identity.attributes & FILE_ATTRIBUTE_READONLY) {
      FILE_BASIC_INFO basic{};
      basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
      SetFileInformationByHandle(opened.Get(), FileBasicInfo, &basic, sizeof(basic));
    }
    MarkForDeletion(opened.Get());
  }
  return true;
}

void DeleteFolderTree(const std::wstring& path) {
  const auto folder = ResolveFolder(path);
  if (folder && !folder->isLink) DeleteFolderTree(*folder);
}

}  // namespace platform
