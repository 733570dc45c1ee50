#pragma once
// Walks of a whole folder tree through open handles, without recursion, so neither the
// depth of the tree nor the length of its paths is limited: its size, and its deletion.
#include <atomic>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace platform {

// The size of every file in the folder and below it: their lengths, and the room the file
// system has given them. A program may set a file to its final length before it writes
// it; the room grows with what is written where the file system gives it only then.
struct FolderSize {
  unsigned long long length = 0;
  unsigned long long allocated = 0;
};
// Links are not followed. A walk that sees stop set ends early, with what it had counted.
FolderSize FolderBytes(const std::wstring& path, const std::atomic<bool>* stop = nullptr);

// What a delete of a folder tree left behind.
struct DeleteOutcome {
  bool judged = true;              // false: the folder was not the one judged, nothing was deleted
  std::vector<std::wstring> left;  // the entries that are still there, by path
  bool Complete() const { return judged && left.empty(); }
};
// Deletes the folder that was judged, with everything in it. The folder is opened once,
// without following a link, and must be that very folder (same identity); every entry is
// opened relative to its folder's open handle, without following a link, and must be the
// entry the folder's listing showed. Nothing is deleted or changed through a handle that
// is not the entry itself: a link is deleted as a link, never what it points to, and where
// the system opens what a link points to instead (Wine does so with links of the Linux
// file system), the link stays and is named in what is left. A read-only file with other
// names elsewhere is not made writable, since its other names would be too. A failure
// inside does not stop the rest; the folder itself goes only when it is empty.
DeleteOutcome DeleteFolderTree(const ResolvedFolder& judged);
// The same for a folder named by its path; a link is not deleted through.
void DeleteFolderTree(const std::wstring& path);

}  // namespace platform
