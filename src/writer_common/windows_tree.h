#pragma once
// The source folder on Windows, with the rules both writers share: read through the
// wide-character API with extended-length paths (names outside the ANSI code page, paths
// beyond 260 characters); names found without regard to case; junctions and folder links
// not followed; a link whose target lies outside the folder left out with a remark; the
// writer's own output skipped or refused by its file identity, whatever spelling reached it.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "writer_common/source.h"
#include "writer_common/windows_files.h"

namespace writer {

struct WindowsExclusion {
  std::wstring path;  // as the user gave it
  // Empty: the file is left out silently (an image being written). Otherwise the run
  // stops with this reason when the folder holds the file.
  std::string refusal;
  // Whether a file of the same size is asked for its identity too (its name may differ: a
  // hard link); off for a file that is still growing.
  bool bySize = true;
};

// A single file outside the source folder (a temporary file), read as a source file is.
std::unique_ptr<SourceFile> OpenWindowsFile(const std::wstring& path);

std::unique_ptr<SourceTree> OpenWindowsTree(const std::wstring& root, const std::vector<WindowsExclusion>& exclusions,
                                            std::function<void(const std::string&)> note);

}  // namespace writer
