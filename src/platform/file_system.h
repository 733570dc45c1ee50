#pragma once
// File and folder tests, folder creation, text files.
#include <optional>
#include <string>
#include <vector>

namespace platform {

// A path whose attributes can be read and that is not a folder.
bool FileExists(const std::wstring& path);
// A folder, or a link to one.
bool DirectoryExists(const std::wstring& path);
// Creates one folder level; false when that failed.
bool CreateFolder(const std::wstring& path);
// Creates the folder and every missing folder above it; true when the folder is there.
bool CreateFolders(const std::wstring& path);

// Reads a text file as lines. A byte order mark selects UTF-8 or UTF-16; without one the
// text is in the ANSI code page. Raises an AppError with the system's text on failure.
std::vector<std::wstring> ReadTextLines(const std::wstring& path);
// Writes the lines in the ANSI code page, each ended by CR LF, creating or replacing the
// file. Raises an AppError with the system's text on failure.
void WriteTextLines(const std::wstring& path, const std::vector<std::wstring>& lines);

// A folder as the file system knows it: its final path (links, short names and "\\?\"
// spellings resolved, without the "\\?\" prefix), its identity and whether the folder named
// is itself a link.
struct ResolvedFolder {
  std::wstring path;
  unsigned long volume = 0;
  unsigned long long index = 0;
  bool isLink = false;
  bool SameFolder(const ResolvedFolder& other) const { return volume == other.volume && index == other.index; }
};
// Nothing when the path is not an existing folder or cannot be opened.
std::optional<ResolvedFolder> ResolveFolder(const std::wstring& path);

// A file as the file system knows it: the final path of the file the path opens (links
// followed) and its identity.
struct ResolvedFile {
  std::wstring path;
  unsigned long volume = 0;
  unsigned long long index = 0;
};
// Nothing when the path is not an existing file or cannot be opened.
std::optional<ResolvedFile> ResolveFile(const std::wstring& path);

// The final path of an open file or folder, without the "\\?\" prefix; empty when the
// system cannot tell it.
std::wstring FinalPathOf(void* handle);
// "<folder>\<name>", with one backslash between them.
std::wstring Joined(const std::wstring& folder, const std::wstring& name);
// Whether two full paths name the same place, compared as Windows compares names.
bool SamePath(const std::wstring& a, const std::wstring& b);

// Removes the file entry at the path and nothing else: a link is removed as a link. Where
// the system opens what a link points to instead (Wine does so with links of the Linux
// file system), the entry is left as it is. True when nothing is left at the path.
bool RemoveFileEntry(const std::wstring& path);

// The full form of a path as Windows resolves it (relative to the current folder).
std::wstring FullPath(const std::wstring& path);
// A path the user typed, made full once so that it names the same place for every check
// and on every command line, whatever folder a tool runs in. Empty or blank text stays as
// it is, for the checks that refuse it.
std::wstring UserPath(const std::wstring& text);
// Last write time in 100-ns units since 1601, or 0 when the file does not exist.
unsigned long long LastWriteTime(const std::wstring& path);
// The size of the file in bytes; 0 when it cannot be read.
unsigned long long FileSize(const std::wstring& path);
// Reads size bytes from offset into out; false when the file is shorter or cannot be read.
bool ReadBytesAt(const std::wstring& path, unsigned long long offset, size_t size, std::string& out);
unsigned long long Now();
std::string ReadBytes(const std::wstring& path);

struct ReadResult {
  bool ok = false;
  unsigned long error = 0;  // the system's error code when not ok
  std::string bytes;
  bool truncated = false;   // the file holds more than the limit; bytes has the limit
};
// Reads at most limit bytes; never raises.
ReadResult ReadBytesUpTo(const std::wstring& path, unsigned long long limit);

// Writes the bytes to a new file beside the target, then puts it in the target's place, so
// an interrupted write never leaves a broken or empty file. The new file gets a fresh name,
// so a leftover of an earlier run cannot block it. Returns false on failure, with the
// system's error code for it in GetLastError.
bool ReplaceFileContents(const std::wstring& path, const std::string& bytes);

}  // namespace platform
