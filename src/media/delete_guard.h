#pragma once
// Decides, on the real folders rather than their spelling, whether a target folder may be
// emptied: never a drive or share root, the program folder or a folder that holds it,
// however the path reaches them (a "\\?\" spelling, a short name, a link).
#include <optional>
#include <string>

namespace media {

// The resolved path to delete, or nothing when the folder must not be deleted: it is one
// of the folders above, it is itself a link, or it cannot be resolved.
std::optional<std::wstring> FolderSafeToDelete(const std::wstring& target, const std::wstring& appDir);

}  // namespace media
