#pragma once
// Reads the links out of a small HTML text: each <a> element's href attribute and text.
#include <string>
#include <string_view>
#include <vector>

namespace ui {

struct HtmlLink {
  std::wstring href;
  std::wstring text;
};

std::vector<HtmlLink> ParseHtmlLinks(std::wstring_view html);

}  // namespace ui
