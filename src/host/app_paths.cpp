#include "host/app_paths.h"

namespace host {

std::wstring IncludeTrailingBackslash(std::wstring path) {
  if (path.empty() || path.back() != L'\\') path.push_back(L'\\');
  return path;
}

std::wstring AppDirFromExePath(std::wstring_view exePath) {
  // The folder part ends at the last backslash or drive colon, as Windows splits a path.
  const size_t cut = exePath.find_last_of(L"\\:");
  std::wstring folder = cut == std::wstring_view::npos ? std::wstring() : std::wstring(exePath.substr(0, cut + 1));
  return IncludeTrailingBackslash(std::move(folder));
}

bool ContainsBlank(std::wstring_view path) { return path.find(L' ') != std::wstring_view::npos; }

bool ContainsCommandCharacter(std::wstring_view path) {
  return path.find_first_of(L"&^%|<>(),;=!") != std::wstring_view::npos;
}

}  // namespace host
