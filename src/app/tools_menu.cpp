/*
 * Turns the link table into HTML pieces; key and text go in unescaped, so table entries must
 * already be valid inside markup.
 */
#include "app/tools_menu.h"

namespace app {

std::wstring ToolsLinkPiece(const ToolsLink& link) {
  return std::wstring(L"<a title=\"\" href=\"") + link.key + L"\">" + link.text + L"</a><br/>";
}

std::vector<std::wstring> ToolsMenuPieces() {
  std::vector<std::wstring> pieces{kToolsMenuStyle, L"<body>"};
  for (const ToolsLink& link : kToolsLinks) pieces.push_back(ToolsLinkPiece(link));
  pieces.emplace_back(L"</body>");
  return pieces;
}

}  // namespace app
