#pragma once
// Text split into lines the way every list of lines in the program reads it: a line ends at
// CR LF, at LF or at a lone CR; a break at the very end starts no further line.
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Calls onLine for every line of text, in order, without its line break.
template <class OnLine>
void ForEachLine(std::wstring_view text, OnLine&& onLine) {
  while (!text.empty()) {
    const size_t cut = text.find_first_of(L"\r\n");
    onLine(text.substr(0, cut));
    if (cut == std::wstring_view::npos) return;
    const bool crlf = text[cut] == L'\r' && cut + 1 < text.size() && text[cut + 1] == L'\n';
    text.remove_prefix(cut + (crlf ? 2 : 1));
  }
}

std::vector<std::wstring> SplitLines(std::wstring_view text);

}  // namespace platform
