#pragma once
// File and folder tests, folder creation, text files.
#include <string>
#include <vector>

namespace platform {

// A path whose attributes can be read and that is not a folder.
bool FileExists(const std::wstring& path);
// A folder, or a link to one.
bool DirectoryExists(const std::wstring& path);
// Creates one folder level; false when that failed.
bool CreateFolder(const std::wstring& path);

// Reads a text file as lines. A byte order mark selects UTF-8 or UTF-16; without one the
// text is in the ANSI code page. Raises an AppError with the system's text on failure.
std::vector<std::wstring> ReadTextLines(const std::wstring& path);
// Writes the lines in the ANSI code page, each ended by CR LF, creating or replacing the
// file. Raises an AppError with the system's text on failure.
void WriteTextLines(const std::wstring& path, const std::vector<std::wstring>& lines);

// Deletes a folder with everything in it: sub-folders first, files after their attributes
// were reset. A failure does not stop the rest; the folder itself goes only when empty.
void DeleteFolderTree(const std::wstring& path);

// The full form of a path as Windows resolves it (relative to the current folder).
std::wstring FullPath(const std::wstring& path);
// Last write time in 100-ns units since 1601, or 0 when the file does not exist.
unsigned long long LastWriteTime(const std::wstring& path);
unsigned long long Now();
std::string ReadBytes(const std::wstring& path);

// Writes the bytes to a new file beside the target, then puts it in the target's place, so
// an interrupted write never leaves a broken or empty file. Returns false on failure.
bool ReplaceFileContents(const std::wstring& path, const std::string& bytes);

}  // namespace platform
