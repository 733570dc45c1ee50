#pragma once
// Environment lists ("NAME=value" entries) and the block a new process receives.
#include <string>
#include <vector>

namespace platform {

// The base environment with the entries set on top: an entry replaces the base entry of
// the same name (names compare without regard to case); the last of duplicates wins.
// The result is sorted by name, as Windows expects.
std::vector<std::wstring> MergeEnvironment(const std::vector<std::wstring>& base,
                                           const std::vector<std::wstring>& entries);

// Entries each ended by a NUL, and one more NUL at the end.
std::wstring EnvironmentBlock(const std::vector<std::wstring>& entries);

// Splits a block of NUL-ended entries.
std::vector<std::wstring> SplitEnvironmentBlock(const wchar_t* block);

}  // namespace platform
