#pragma once
// Decides, on the real folders rather than their spelling, whether a target folder may be
// emptied: never a drive or share root, the program folder or a folder that holds it,
// however the path reaches them (a "\\?\" spelling, a short name, a link).
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace media {

// The folder to delete, resolved with its identity, or nothing when it must not be
// deleted: it is one of the folders above, it is itself a link, or it cannot be resolved.
// The delete holds the folder to that identity.
std::optional<platform::ResolvedFolder> FolderSafeToDelete(const std::wstring& target, const std::wstring& appDir);

// Whether the folder is, or holds anywhere below it, one of the items (files or folders),
// judged by identity: each item's folder and every folder above it, as typed and as the
// file system resolves it, is compared with the folder; for a file also the folder of the
// file the path really opens (a link's target). Items that do not exist count not.
bool FolderHoldsAny(const std::wstring& folder, const std::vector<std::wstring>& items);

// Runs between the check and the delete, where another program could change the folder;
// tests put that change here.
void SetBetweenCheckAndDeleteForTesting(std::function<void()> action);
void BetweenCheckAndDelete();

}  // namespace media
