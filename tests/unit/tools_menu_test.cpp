/*
 * Checks the HTML of the tools menu against a stored text and against the table of links, which it
 * reads back through the link parser; the parser's handling of looser markup is tested apart.
 */
#include "app/tools_menu.h"

#include <gtest/gtest.h>

#include "expected_tools_menu.h"
#include "ui/html_links.h"

namespace {

std::wstring Joined() {
  std::wstring text;
  for (const std::wstring& piece : app::ToolsMenuPieces()) text += piece;
  return text;
}

TEST(ToolsMenu, TextIsTheExactConcatenation) {
  EXPECT_EQ(Joined(), kExpectedToolsMenuText);
  EXPECT_EQ(app::ToolsMenuPieces().size(), 15u);  // style, body, twelve links, end of body
}

TEST(ToolsMenu, LinksReadBackInOrderWithTheirKeysAndTexts) {
  const auto links = ui::ParseHtmlLinks(Joined());
  ASSERT_EQ(links.size(), app::kToolsLinks.size());
  for (size_t i = 0; i < links.size(); ++i) {
    EXPECT_EQ(links[i].href, app::kToolsLinks[i].key);
    EXPECT_EQ(links[i].text, app::kToolsLinks[i].text);
  }
}

TEST(HtmlLinks, AttributesAndEntitiesAreRead) {
  // Two links come from four tags that begin with a: abbr only shares the letter, and the last one
  // has no href. Upper case in tag and attribute names makes no difference.
  const auto links =
      ui::ParseHtmlLinks(L"<p>x</p><A HREF='one' class=x>A &amp; <b>B</b></A><abbr>no</abbr><a href=two>2</a><a>");
  ASSERT_EQ(links.size(), 2u);
  EXPECT_EQ(links[0].href, L"one");
  EXPECT_EQ(links[0].text, L"A & B");
  EXPECT_EQ(links[1].href, L"two");
  EXPECT_EQ(links[1].text, L"2");
}

}  // namespace
