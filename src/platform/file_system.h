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
std::string ReadBytes(const std::wstring& path);

// Writes the bytes to a new file beside the target, then puts it in the target's place, so
// an interrupted write never leaves a broken or empty file. Returns false on failure.
bool ReplaceFileContents(const std::wstring& path, const std::string& bytes);

}  // namespace platform
