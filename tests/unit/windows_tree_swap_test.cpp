// The writers' source folder on Windows (run under Wine by the tests): an entry swapped after
// the listing, for another file, a link or a junction, is refused when it is opened, before a
// byte of it is read.
#include <windows.h>
#include <winioctl.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "writer_common/windows_tree.h"

namespace {

using writer::EntryIdentity;
using writer::SourceEntry;
using writer::WriterError;

// A throwaway tree with a source folder, quelle, and a folder outside it, draussen, each holding a
// boot.wim. The tests swap entries between the two, and the destructor removes whatever is then
// below the root.
class Folder {
 public:
  Folder() {
    wchar_t base[MAX_PATH + 1];
    GetTempPathW(MAX_PATH + 1, base);
    // The temporary path already ends in a backslash. Process id and tick count keep the folders
    // of separate runs apart.
    root_ = std::wstring(base) + L"tree-swap-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
            std::to_wstring(GetTickCount64());
    // Parents come before their children, because CreateDirectoryW makes only the last part of a
    // path.
    Make(L"");
    Make(L"\\quelle");
    Make(L"\\quelle\\sources");
    Put(L"\\quelle\\sources\\boot.wim", "boot image");
    Make(L"\\draussen");
    // Ten bytes, just like "boot image", so the file's size cannot give the swap away. The word is
    // what OpenAfter looks for in the bytes it read.
    Put(L"\\draussen\\boot.wim", "GEHEIM!!!!");
  }
  ~Folder() { Remove(root_); }
  std::wstring At(const std::wstring& relative) const { return root_ + relative; }
  void Make(const std::wstring& relative) const { CreateDirectoryW(At(relative).c_str(), nullptr); }
  void Put(const std::wstring& relative, const std::string& text) const {
    // Opened without sharing, so it has to be closed again before the tree can open the file.
    HANDLE file = CreateFileW(At(relative).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD put = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &put, nullptr);
    CloseHandle(file);
  }

 private:
  static void Remove(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return;
    // Only real folders are entered. Going through a junction would delete the files of its target
    // instead of the junction.
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
      WIN32_FIND_DATAW data;
      HANDLE find = FindFirstFileW((path + L"\\*").c_str(), &data);
      if (find != INVALID_HANDLE_VALUE) {
        do {
          const std::wstring name = data.cFileName;
          // Following "." or ".." would recurse without end or climb out of the tree.
          if (name != L"." && name != L"..") Remove(path + L"\\" + name);
        } while (FindNextFileW(find, &data));
        // Closed before the folder is removed, since an open search keeps the folder in use.
        FindClose(find);
      }
      RemoveDirectoryW(path.c_str());
    } else if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
      // A junction is removed as a folder even though its target has files; only the link goes.
      RemoveDirectoryW(path.c_str());
    } else {
      DeleteFileW(path.c_str());
    }
  }
  std::wstring root_;
};

// A junction (mount point) at `link` to the folder `target`, as mklink /J makes one; false
// where the file system (or Wine) cannot make one.
bool MakeJunction(const std::wstring& link, const std::wstring& target) {
  // A junction is an ordinary empty folder that gets a reparse point, so the folder has to exist
  // first.
  if (!CreateDirectoryW(link.c_str(), nullptr)) return false;
  // Backup semantics are what lets CreateFileW open a folder at all; the second flag opens the
  // entry itself instead of following it.
  HANDLE handle = CreateFileW(link.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const std::wstring substitute = L"\\??\\" + target;
  // Eight bytes of header, eight for the four offsets and lengths, then both names with their
  // terminators at two bytes a unit. A target of 10 units makes a substitute of 14: 16 + (15 + 11)
  // × 2 = 68 bytes.
  std::vector<std::uint8_t> buffer(8 + 8 + (substitute.size() + 1 + target.size() + 1) * 2);
  auto put16 = [&](std::size_t at, std::size_t value) {
    buffer[at] = static_cast<std::uint8_t>(value);
    buffer[at + 1] = static_cast<std::uint8_t>(value >> 8);
  };
  const DWORD tag = IO_REPARSE_TAG_MOUNT_POINT;
  std::memcpy(buffer.data(), &tag, 4);
  // The length leaves out the eight header bytes before the data: 60 in the example of 68.
  put16(4, buffer.size() - 8);
  // Offsets count from the start of the names at byte 16, and lengths leave out the terminators.
  // The display name therefore starts one unit after the substitute's end.
  put16(8, 0);
  put16(10, substitute.size() * 2);
  put16(12, (substitute.size() + 1) * 2);
  put16(14, target.size() * 2);
  std::memcpy(buffer.data() + 16, substitute.c_str(), (substitute.size() + 1) * 2);
  std::memcpy(buffer.data() + 16 + (substitute.size() + 1) * 2, target.c_str(), (target.size() + 1) * 2);
  DWORD got = 0;
  const bool made = DeviceIoControl(handle, FSCTL_SET_REPARSE_POINT, buffer.data(), static_cast<DWORD>(buffer.size()),
                                    nullptr, 0, &got, nullptr);
  CloseHandle(handle);
  // Comes after CloseHandle, because the handle shares nothing and would block the removal.
  if (!made) RemoveDirectoryW(link.c_str());
  return made;
}

struct Listed {
  EntryIdentity sources, bootWim;
};

Listed ListTree(writer::SourceTree& tree) {
  Listed listed;
  // The folder's identity from the first listing is handed to the second, so the root must be
  // listed before sources.
  tree.List("", {}, [&](SourceEntry&& entry) {
    if (entry.name == "sources") listed.sources = entry.identity;
  });
  tree.List("sources", listed.sources, [&](SourceEntry&& entry) {
    if (entry.name == "boot.wim") listed.bootWim = entry.identity;
  });
  return listed;
}

// What opening (and reading) the listed file says after `swap`: "" when it read the file.
std::string OpenAfter(const Folder& folder, const std::function<bool()>& swap, bool& swapped) {
  auto tree = writer::OpenWindowsTree(folder.At(L"\\quelle"), {}, [](const std::string&) {});
  // The identities must be taken before swap runs; taken later, they would describe the
  // replacement and nothing would be refused.
  const Listed listed = ListTree(*tree);
  EXPECT_TRUE(listed.bootWim.known) << "every file's identity is taken when it is listed";
  // Handed back separately so a test can tell a refused entry from a swap that never happened.
  swapped = swap();
  try {
    auto file = tree->Open("sources/boot.wim", listed.bootWim);
    std::uint8_t buffer[64] = {};
    const std::size_t got = file->Read(buffer, sizeof buffer);
    const std::string text(reinterpret_cast<const char*>(buffer), got);
    // Reached only when nothing was thrown. It catches a tree that accepts the swapped file,
    // whatever the caller expects as the answer.
    EXPECT_EQ(text.find("GEHEIM"), std::string::npos) << "bytes from outside the folder were read";
    return "";
  } catch (const WriterError& error) {
    return error.reason;
  }
}

// Each case gets its own Folder in its own scope, since a swap leaves the tree changed. The first
// one swaps nothing and proves that the refusals below come from the swap.
TEST(WindowsSourceTree, AnEntrySwappedAfterTheListingIsNotRead) {
  bool swapped = false;
  {
    Folder folder;
    EXPECT_EQ(OpenAfter(folder, [] { return true; }, swapped), "") << "unchanged: read";
  }
  {
    Folder folder;
    EXPECT_EQ(OpenAfter(folder, [&] {
                return MoveFileExW(folder.At(L"\\draussen\\boot.wim").c_str(),
                                   folder.At(L"\\quelle\\sources\\boot.wim").c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
              }, swapped),
              "Die Datei wurde während des Schreibens ersetzt.");
    EXPECT_TRUE(swapped);
  }
  {
    // The folder swapped for another folder holding a file of the same name.
    Folder folder;
    EXPECT_EQ(OpenAfter(folder, [&] {
                // Both paths still exist and look the same after this; only the identities of the
                // folder and its file differ.
                return MoveFileW(folder.At(L"\\quelle\\sources").c_str(), folder.At(L"\\alt").c_str()) &&
                       MoveFileW(folder.At(L"\\draussen").c_str(), folder.At(L"\\quelle\\sources").c_str());
              }, swapped),
              "Die Datei wurde während des Schreibens ersetzt.");
    EXPECT_TRUE(swapped);
  }
  {
    // The folder swapped for a junction out of the tree, where the file system can make one.
    Folder folder;
    const std::string said = OpenAfter(folder, [&] {
      return MoveFileW(folder.At(L"\\quelle\\sources").c_str(), folder.At(L"\\alt").c_str()) &&
             MakeJunction(folder.At(L"\\quelle\\sources"), folder.At(L"\\draussen"));
    }, swapped);
    // If the junction failed, sources has already been moved away and the open fails for another
    // reason, so the answer is compared only after a complete swap.
    if (swapped) EXPECT_EQ(said, "Die Datei wurde während des Schreibens ersetzt.");
    else std::printf("Hinweis: Hier lässt sich keine Ordnerverknüpfung (Junction) anlegen; dieser Fall entfällt.\n");
  }
}

}  // namespace
