#pragma once
// Paths, texts and file facts of the Windows front end: UTF-8 and UTF-16, extended-length
// paths, system error texts, and what the file system knows of a file.
#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace writer {

std::wstring Wide(const std::string& utf8);
std::string Utf8(const std::wstring& wide);
// "<what> (<the system's text for error>)."
std::string SystemReason(const char* what, DWORD error);
// "\\?\C:\..." or "\\?\UNC\server\share\...": no length limit, no reinterpretation.
std::wstring Extended(const std::wstring& path);
std::int64_t UnixSeconds(const FILETIME& time);
std::wstring FileName(const std::wstring& path);
// Equal as the file system compares names: without regard to case.
bool SameText(std::wstring_view a, std::wstring_view b);

// A file as the file system knows it: its identity (volume serial number and file index),
// whatever the spelling that reached it (a second drive letter, an 8.3 name, a link), and
// where it really lies.
struct Identity {
  DWORD volume = 0, high = 0, low = 0;
  bool known = false;
  bool operator==(const Identity& other) const {
    return known && other.known && volume == other.volume && high == other.high && low == other.low;
  }
};

struct FileFacts {
  Identity identity;
  std::uint64_t size = 0;
  FILETIME modified{};
  std::wstring finalPath;  // "\\?\C:\..." with every link resolved; empty when unknown
};

// Where the file really lies, and with `details` its identity, size and time (which cost a
// thousand times more under Wine, so they are asked for only where needed).
std::optional<FileFacts> FactsOf(const std::wstring& extendedPath, DWORD& error, bool details = true);
Identity IdentityOf(const std::wstring& extendedPath);

}  // namespace writer
