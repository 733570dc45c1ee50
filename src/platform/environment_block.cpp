/*
 * Overlays environment lists and converts them to and from the NUL-separated block form; names are
 * compared in upper case for both replacing and sorting.
 */
#include "platform/environment_block.h"

#include <algorithm>
#include <cwctype>

namespace platform {
namespace {

// The name part; an entry such as "=C:=C:\x" keeps its leading "=" in the name.
std::wstring NameOf(const std::wstring& entry) {
  // "PATH=a" is cut at 4 to "PATH"; an entry without "=" is wholly name.
  const size_t cut = entry.find(L'=', 1);
  return entry.substr(0, cut);
}

std::wstring Upper(std::wstring text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
  return text;
}

}  // namespace

std::vector<std::wstring> MergeEnvironment(const std::vector<std::wstring>& base,
                                           const std::vector<std::wstring>& entries) {
  std::vector<std::wstring> merged;
  auto set = [&merged](const std::wstring& entry) {
    if (entry.empty()) return;
    const std::wstring key = Upper(NameOf(entry));
    for (std::wstring& existing : merged) {
      // Base goes in first, so a later "Path=b" takes the slot of "PATH=a", spelling included.
      if (Upper(NameOf(existing)) == key) {
        existing = entry;
        return;
      }
    }
    merged.push_back(entry);
  };
  for (const std::wstring& entry : base) set(entry);
  for (const std::wstring& entry : entries) set(entry);
  std::stable_sort(merged.begin(), merged.end(), [](const std::wstring& a, const std::wstring& b) {
    return Upper(NameOf(a)) < Upper(NameOf(b));
  });
  return merged;
}

std::wstring EnvironmentBlock(const std::vector<std::wstring>& entries) {
  std::wstring block;
  for (const std::wstring& entry : entries) {
    block += entry;
    block.push_back(L'\0');
  }
  // "A=1" and "B=2" give A=1 NUL B=2 NUL NUL; an empty list has no entry to supply the first NUL,
  // so it is added here.
  if (entries.empty()) block.push_back(L'\0');
  block.push_back(L'\0');
  return block;
}

std::vector<std::wstring> SplitEnvironmentBlock(const wchar_t* block) {
  std::vector<std::wstring> entries;
  // An empty string marks the end of the block; a null block gives no entries.
  for (const wchar_t* p = block; p && *p;) {
    std::wstring entry(p);
    p += entry.size() + 1;
    entries.push_back(std::move(entry));
  }
  return entries;
}

}  // namespace platform
