// The Tools page: its link list, the sub-pages the links open, the back icons and the
// loading of the ei.cfg template.
#include "app/tools_page.h"
#include "expected_tools_menu.h"
#include "window/form_fixture.h"

namespace {

using testing_support::ClickCentre;
using testing_support::FormTest;
using testing_support::Pump;
using testing_support::WriteFileBytes;

// Each test starts with the window already shown. The click helpers go through the real controls
// and pump messages afterwards, so what a click sets off has been handled before the next check.
class ToolsPageTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    MakeForm();
    ShowForm();
  }
  app::ToolsPage& Tools() { return form_->Tools(); }
  // Menu button and page are numbered differently: button 6 opens the main page with index 3.
  void ClickTools() { ClickMenu(6); }
  void ClickLink(size_t index) {
    ClickCentre(Tools().HtLabel1().Handle(), Tools().HtLabel1().LinkRect(index));
    Pump();
  }
  void ClickBack(const wchar_t* icon) {
    ui::Picture& picture = Get<ui::Picture>(icon);
    RECT rc{};
    GetClientRect(picture.Handle(), &rc);
    ClickCentre(picture.Handle(), rc);
    Pump();
  }
  // IsWindowVisible also needs every parent to be visible, so this is true only while the Tools
  // page itself is on screen.
  bool MenuShown() { return IsWindowVisible(Tools().pnlToolsMenu().Handle()) != FALSE; }
  std::wstring TemplatePath() const { return dir_ + L"Tools\\ei.cfg"; }
};

const wchar_t* const kMenuText = kExpectedToolsMenuText;

TEST_F(ToolsPageTest, ToolsButtonShowsTheMenuWithItsExactTextThatNeverGrows) {
  ClickTools();
  EXPECT_EQ(form_->PageControl1().ActivePageIndex(), 3);
  EXPECT_TRUE(MenuShown());
  EXPECT_EQ(Tools().HtLabel1().Text(), kMenuText);
  EXPECT_EQ(Tools().HtLabel1().Links().size(), 12u);

  // Follows a link, leaves for another main page and comes back. Text appended on entering would
  // show up as a longer menu, and a menu left hidden by the link would stay hidden.
  ClickLink(0);
  ClickMenu(0);
  ClickTools();
  EXPECT_EQ(Tools().HtLabel1().Text(), kMenuText);
  EXPECT_TRUE(MenuShown()) << "the Tools button always enters the menu";

  // The link list fills the whole page.
  RECT page{}, label{};
  GetClientRect(form_->PageControl1().Page(3).Handle(), &page);
  GetClientRect(Tools().HtLabel1().Handle(), &label);
  // Both client rectangles start at 0,0, so equal right and bottom values mean equal sizes.
  EXPECT_EQ(label.right, page.right);
  EXPECT_EQ(label.bottom, page.bottom);
}

TEST_F(ToolsPageTest, EachLinkOpensItsSubPageAndEachBackIconReturnsToTheMenu) {
  // Row order is link order, and the sub-page index equals the row number. The icon names follow
  // no such order: row 8 uses Image12, row 9 Image5.
  const struct {
    const wchar_t* linkText;
    int subPage;
    const wchar_t* caption;
    const wchar_t* backIcon;
  } links[] = {
      {L"Ei.cfg-Vorlage bearbeiten", 0, L"Ei.cfg-Vorlage bearbeiten", L"Image2"},
      {L"Ei.cfg aus \"Sources bearbeiten\"", 1, L"Ei.cfg aus \"Sources\"", L"Image3"},
      {L"ESD/UUPs-konvertieren", 2, L"ESD/UUPs-konvertieren", L"Image4"},
      {L"Wim-Datei erfassen", 3, L"WIM erfassen", L"Image6"},
      {L"Windows-Setup-Tools", 4, L"Setup", L"Image7"},
      {L"CPU-Check (für Windows 10)", 5, L"CPU-Check", L"Image8"},
      {L"Windows-Update reparieren", 6, L"Update reparieren", L"Image9"},
      {L"VHD-Datei für Installation erstellen", 7, L"VHD erstellen", L"Image11"},
      {L"Easy-Dism (für die WIM-Verwaltung)", 8, L"Easy-Dism", L"Image12"},
      {L"Treiber-Backup", 9, L"Treiber-Backup", L"Image5"},
      {L"Installationsmedium anpassen", 10, L"Installationsmedium anpassen", L"Image13"},
      {L"Installations-Stick schreiben", 11, L"Installations-Stick schreiben", L"Image14"},
  };
  // The menu is opened only once. Every later round depends on the back icon of the round before,
  // so a menu that is not shown ends the test at the ASSERT instead of clicking on a hidden list.
  ClickTools();
  for (size_t i = 0; i < std::size(links); ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(MenuShown());
    EXPECT_EQ(Tools().HtLabel1().Links()[i].text, links[i].linkText);
    ClickLink(i);
    EXPECT_FALSE(MenuShown());
    EXPECT_EQ(form_->PageControl1().ActivePageIndex(), 3);
    ui::PageControl& sub = Tools().PageControl2();
    EXPECT_EQ(sub.ActivePageIndex(), links[i].subPage);
    EXPECT_EQ(sub.Page(static_cast<size_t>(links[i].subPage)).Caption(), links[i].caption);
    EXPECT_TRUE(IsWindowVisible(Get<ui::Picture>(links[i].backIcon).Handle()));

    ClickBack(links[i].backIcon);
    EXPECT_TRUE(MenuShown());
    EXPECT_EQ(sub.ActivePageIndex(), links[i].subPage) << "the back icon keeps the sub-page";
    EXPECT_EQ(Tools().HtLabel1().Text(), kMenuText) << "and does not rebuild the menu";
  }
}

TEST_F(ToolsPageTest, UnknownKeyOnlyHidesTheMenu) {
  ClickTools();
  // The handler is called directly, so the key need not belong to a link. The sub-page stays at 4,
  // the one active from the start.
  Tools().HtLabel1UrlClick(L"wim");  // keys are compared case-sensitively
  Pump();
  EXPECT_FALSE(MenuShown());
  EXPECT_EQ(Tools().PageControl2().ActivePageIndex(), 4);
}

TEST_F(ToolsPageTest, TemplateReplacesTheEditorWhenTheMenuIsFollowed) {
  // The line break after the last entry must not become a fifth, empty line in the editor.
  WriteFileBytes(TemplatePath(), "[EditionID]\r\nProfessional\r\n[Channel]\r\nRetail\r\n");
  ui::Memo& memo = Get<ui::Memo>(L"memEi");
  ClickTools();
  ClickLink(0);
  EXPECT_EQ(memo.Lines(), (std::vector<std::wstring>{L"[EditionID]", L"Professional", L"[Channel]", L"Retail"}));

  memo.SetText(L"ungespeichert");
  ClickBack(L"Image2");
  ClickLink(0);
  EXPECT_EQ(memo.Lines().at(1), L"Professional") << "unsaved text is replaced by the file";
}

TEST_F(ToolsPageTest, EditorKeepsItsTextWithoutATemplateFile) {
  ui::Memo& memo = Get<ui::Memo>(L"memEi");
  ClickTools();
  ClickLink(0);
  EXPECT_EQ(memo.Text(), L"");
  memo.SetText(L"getippt");
  ClickBack(L"Image2");
  ClickLink(0);
  EXPECT_EQ(memo.Text(), L"getippt");

  // A check that only asks whether the name exists would accept this folder and try to load it.
  // The text must stay, and no message may appear.
  ASSERT_TRUE(CreateDirectoryW(TemplatePath().c_str(), nullptr));  // a folder named ei.cfg does not count
  ClickTools();
  ClickLink(0);
  EXPECT_EQ(memo.Text(), L"getippt");
  EXPECT_TRUE(dialogs_.messages.empty());
}

TEST_F(ToolsPageTest, FocusEnteringTheToolsPageLoadsTheTemplate) {
  ClickTools();
  ClickLink(0);
  ui::Memo& memo = Get<ui::Memo>(L"memEi");
  memo.SetText(L"alt");
  WriteFileBytes(TemplatePath(), "[VL]\r\n1\r\n");
  // The focus has to leave the page first, so that setting it on the editor is an entry from
  // outside. The check in between shows that neither writing the file nor leaving the page loads
  // anything.
  SetFocus(form_->CategoryButtons1().Handle());
  Pump();
  EXPECT_EQ(memo.Text(), L"alt");
  SetFocus(memo.Handle());
  Pump();
  EXPECT_EQ(memo.Lines(), (std::vector<std::wstring>{L"[VL]", L"1"}));
}

}  // namespace
