/*
 * Quotes one command-line value, counting backslashes until what follows decides their number.
 */
#include "platform/command_line.h"

namespace platform {

std::wstring QuoteArgument(std::wstring_view value) {
  std::wstring out = L"\"";
  size_t backslashes = 0;
  for (wchar_t c : value) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    if (c == L'"') {
      // One backslash before an inner mark becomes three: two for itself, one escaping the mark.
      out.append(backslashes * 2 + 1, L'\\');
    } else {
      out.append(backslashes, L'\\');
    }
    backslashes = 0;
    out.push_back(c);
  }
  out.append(backslashes * 2, L'\\');
  out.push_back(L'"');
  return out;
}

}  // namespace platform
