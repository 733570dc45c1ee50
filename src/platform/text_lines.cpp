/*
 * Copies the lines ForEachLine yields into owned strings, so the result outlives the text.
 */
#include "platform/text_lines.h"

namespace platform {

std::vector<std::wstring> SplitLines(std::wstring_view text) {
  std::vector<std::wstring> lines;
  ForEachLine(text, [&lines](std::wstring_view line) { lines.emplace_back(line); });
  return lines;
}

}  // namespace platform
