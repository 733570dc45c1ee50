#include "media/delete_guard.h"

#include "media/media_commands.h"
#include "platform/file_system.h"

namespace media {
namespace {

// "C:\a\b" gives "C:\a", "C:\a" gives "C:\", a root gives nothing.
std::optional<std::wstring> Parent(const std::wstring& path) {
  std::wstring p = path;
  while (p.size() > 1 && p.back() == L'\\') p.pop_back();
  const size_t cut = p.find_last_of(L'\\');  // none in "C:", so a drive root has no parent
  if (cut == std::wstring::npos) return std::nullopt;
  std::wstring parent = p.substr(0, cut);
  if (parent.size() == 2 && parent[1] == L':') parent += L'\\';
  const bool aboveShare = parent.rfind(L"\\\\", 0) == 0 && parent.find(L'\\', 2) == std::wstring::npos;
  if (parent.empty() || aboveShare) return std::nullopt;
  return parent;
}

}  // namespace

std::optional<platform::ResolvedFolder> FolderSafeToDelete(const std::wstring& target, const std::wstring& appDir) {
  if (IsProtectedFolder(platform::FullPath(target), appDir)) return std::nullopt;
  const auto folder = platform::ResolveFolder(target);
  if (!folder || folder->isLink) return std::nullopt;
  const auto program = platform::ResolveFolder(appDir);
  const std::wstring programPath = program ? program->path : platform::FullPath(appDir);
  if (IsProtectedFolder(folder->path, programPath)) return std::nullopt;
  // The same folder under another name: compare identities with the program folder, every
  // folder above it and the root of the target's own drive.
  for (std::optional<std::wstring> p = programPath; p; p = Parent(*p)) {
    const auto above = platform::ResolveFolder(*p);
    if (above && above->SameFolder(*folder)) return std::nullopt;
  }
  std::wstring root = folder->path;
  for (auto up = Parent(root); up; up = Parent(root)) root = *up;
  const auto rootFolder = platform::ResolveFolder(root);
  if (!rootFolder || rootFolder->SameFolder(*folder)) return std::nullopt;
  return folder;
}

namespace {

// The folders that hold the item: the item itself when it is a folder; for a file the
// folder of the path as typed and the folder of the file the path really opens (through a
// link that may point into quite another folder).
std::vector<std::wstring> ItemFolders(const std::wstring& item) {
  const std::wstring full = platform::FullPath(item);
  if (platform::DirectoryExists(full)) return {full};
  if (!platform::FileExists(full)) return {};
  std::vector<std::wstring> folders;
  if (auto typed = Parent(full)) folders.push_back(*typed);
  const auto file = platform::ResolveFile(full);
  // Where the file really lies cannot be told: the guard takes it for lying in the folder.
  const auto again = file ? platform::ResolveFile(file->path) : std::nullopt;
  if (!again || again->volume != file->volume || again->index != file->index) {
    folders.push_back(L"");
    return folders;
  }
  if (auto real = Parent(file->path)) folders.push_back(*real);
  return folders;
}

// Whether folder or one above it, walking up the path's text, is the judged folder.
bool OnPathUp(const platform::ResolvedFolder& judged, const std::wstring& folder) {
  for (std::optional<std::wstring> p = folder; p; p = Parent(*p)) {
    const auto above = platform::ResolveFolder(*p);
    if (above && above->SameFolder(judged)) return true;
  }
  return false;
}

std::function<void()> g_betweenCheckAndDelete;

}  // namespace

bool FolderHoldsAny(const std::wstring& folder, const std::vector<std::wstring>& items) {
  const auto judged = platform::ResolveFolder(folder);
  if (!judged) return false;
  for (const std::wstring& item : items) {
    if (item.find_first_not_of(L" \t") == std::wstring::npos) continue;
    for (const std::wstring& holder : ItemFolders(item)) {
      if (holder.empty()) return true;
      // As typed (a second drive letter for the folder is found here) and as resolved (a
      // link on the way is found here).
      if (OnPathUp(*judged, holder)) return true;
      const auto resolved = platform::ResolveFolder(holder);
      if (resolved && OnPathUp(*judged, resolved->path)) return true;
    }
  }
  return false;
}

void SetBetweenCheckAndDeleteForTesting(std::function<void()> action) { g_betweenCheckAndDelete = std::move(action); }

void BetweenCheckAndDelete() {
  if (g_betweenCheckAndDelete) g_betweenCheckAndDelete();
}

}  // namespace media
