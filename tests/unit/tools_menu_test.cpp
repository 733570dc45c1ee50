#include "app/tools_menu.h"

#include <gtest/gtest.h>

#include "ui/html_links.h"

namespace {

std::wstring Joined() {
  std::wstring text;
  for (const std::wstring& piece : app::ToolsMenuPieces()) text += piece;
  return text;
}

TEST(ToolsMenu, TextIsTheExactConcatenation) {
  const std::wstring expected =
      L"<style> body {font-size: 16px; padding: 5px 5px;background:white;line-height: 150%;} a {transition: color "
      L"0.3s} a:hover {color: lime} .textshadow {text-shadow: white 1 1; font-size: 16px; } </style>"
      L"<body>"
      L"<a title=\"\" href=\"EiEdit\">Ei.cfg-Vorlage bearbeiten</a><br/>"
      L"<a title=\"\" href=\"EiSrc\">Ei.cfg aus \"Sources bearbeiten\"</a><br/>"
      L"<a title=\"\" href=\"ESDUUP\">ESD/UUPs-konvertieren</a><br/>"
      L"<a title=\"\" href=\"WIM\">Wim-Datei erfassen</a><br/>"
      L"<a title=\"\" href=\"WINSetup\">Windows-Setup-Tools</a><br/>"
      L"<a title=\"\" href=\"CPU\">CPU-Check (für Windows 10)</a><br/>"
      L"<a title=\"\" href=\"Update\">Windows-Update reparieren</a><br/>"
      L"<a title=\"\" href=\"VHD\">VHD-Datei für Installation erstellen</a><br/>"
      L"<a title=\"\" href=\"Easy\">Easy-Dism (für die WIM-Verwaltung)</a><br/>"
      L"<a title=\"\" href=\"DrvBk\">Treiber-Backup</a><br/>"
      L"</body>";
  EXPECT_EQ(Joined(), expected);
  EXPECT_EQ(app::ToolsMenuPieces().size(), 13u);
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
  const auto links =
      ui::ParseHtmlLinks(L"<p>x</p><A HREF='one' class=x>A &amp; <b>B</b></A><abbr>no</abbr><a href=two>2</a><a>");
  ASSERT_EQ(links.size(), 2u);
  EXPECT_EQ(links[0].href, L"one");
  EXPECT_EQ(links[0].text, L"A & B");
  EXPECT_EQ(links[1].href, L"two");
  EXPECT_EQ(links[1].text, L"2");
}

}  // namespace
