// Every control by keyboard: radio groups with the arrows, the browse buttons and the
// Downloads tabs with Tab, no control that keeps the Tab key, the frame in reading order,
// and a walk with Tab and Shift+Tab round every page and sub-page.
#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "app/tools_menu.h"
#include "app/tools_page.h"
#include "window/keyboard_fixture.h"

namespace {

using testing_support::Describe;
using testing_support::KeyboardTest;
using testing_support::PumpKeys;

// A radio group: the page that shows it, its buttons in reading order, the one checked at
// the start, and a control that its click handler enables or disables (nullptr: none).
struct RadioCase {
  // Cast to host::MainPage when toolsLink is null; with a toolsLink it merely labels the trace.
  int page;
  // When set, the page is opened with OpenToolsLink instead of ShowPage.
  const wchar_t* toolsLink;
  std::vector<const wchar_t*> buttons;
  const wchar_t* follower;
  // Indexed like buttons, so it needs one entry per button as soon as follower is set; it stays
  // empty without a follower because it is then not read.
  std::vector<bool> followerEnabled;  // per button checked
};

TEST_F(KeyboardTest, ArrowsChooseInEveryRadioGroupAndTheGroupIsOneTabStop) {
  ui::RadioGroup& eiCfg = Get<ui::RadioGroup>(L"RadioGroup1");
  // These strings own the characters that the second case points to through c_str(), so they must
  // outlive the loop over cases.
  const std::wstring ei0 = eiCfg.Item(0).Name(), ei1 = eiCfg.Item(1).Name(), ei2 = eiCfg.Item(2).Name();
  const RadioCase cases[] = {
      {0, nullptr, {L"RadioButton1", L"RadioButton2", L"RadioButton3"}, L"btnStart", {true, true, false}},
      {1, nullptr, {ei0.c_str(), ei1.c_str(), ei2.c_str()}, nullptr, {}},
      {3, L"VHD", {L"rdFixed", L"rdDynamic"}, nullptr, {}},
  };
  for (const RadioCase& c : cases) {
    SCOPED_TRACE(c.page);
    if (c.toolsLink) form_->OpenToolsLink(c.toolsLink);
    else form_->ShowPage(static_cast<host::MainPage>(c.page));
    PumpKeys(form_->Handle());
    std::vector<ui::RadioButton*> buttons;
    for (const wchar_t* name : c.buttons) {
      ui::Control* found = form_->Controls().Find(name);
      // Items of RadioGroup1 are looked up through the group itself when the form's own list does
      // not know the name; a name found there skips this loop.
      for (size_t i = 0; !found && i < eiCfg.ItemCount(); ++i) {
        if (eiCfg.Item(i).Name() == name) found = &eiCfg.Item(i);
      }
      // A null found also gives null here, so one assertion covers both a missing control and one
      // of another type, and the static_cast below relies on it.
      ASSERT_NE(dynamic_cast<ui::RadioButton*>(found), nullptr) << testing::PrintToString(std::wstring(name));
      buttons.push_back(static_cast<ui::RadioButton*>(found));
    }
    // Fixes the starting point, since the expected index in the loop below counts from button 0.
    buttons.front()->SetChecked(true);
    PumpKeys(form_->Handle());
    auto tabStops = [&buttons] {
      int stops = 0;
      // Reads the style of the real window, because WS_TABSTOP is what dialog navigation goes by;
      // the group is one stop when exactly one button carries it.
      for (auto* b : buttons) stops += (GetWindowLongPtrW(b->Handle(), GWL_STYLE) & WS_TABSTOP) ? 1 : 0;
      return stops;
    };
    EXPECT_EQ(tabStops(), 1);
    ASSERT_TRUE(TabTo(buttons.front()->Handle())) << "Tab reaches the checked button";
    // Takes as many steps as there are buttons, so the last one wraps. With three buttons, now
    // runs 1, 2, 0 with Down, Right, Down; with two it runs 1, 0 with Down, Right.
    for (size_t step = 1; step <= buttons.size(); ++step) {
      Key(step % 2 ? VK_DOWN : VK_RIGHT);
      const size_t now = step % buttons.size();
      EXPECT_TRUE(buttons[now]->Checked()) << "the arrow chose button " << now;
      EXPECT_EQ(GetFocus(), buttons[now]->Handle());
      EXPECT_EQ(tabStops(), 1);
      EXPECT_NE(GetWindowLongPtrW(buttons[now]->Handle(), GWL_STYLE) & WS_TABSTOP, 0);
      if (c.follower) {
        // For the first case the three steps expect btnStart on, off, on: entries 1, 2 and 0 of
        // {true, true, false}.
        EXPECT_EQ(Get<ui::Control>(c.follower).Enabled(), c.followerEnabled[now]) << "the click handler ran";
      }
    }
    // The loop ended on button 0, so one step up has to wrap to the other end.
    Key(VK_UP);
    EXPECT_TRUE(buttons.back()->Checked()) << "Up goes round to the last";
  }
}

TEST_F(KeyboardTest, TypingIntoASourceFieldChoosesItsSource) {
  // Starts from a source that neither field belongs to, so a checked button below can only come
  // from the typing.
  Get<ui::RadioButton>(L"RadioButton1").SetChecked(true);
  const std::pair<const wchar_t*, const wchar_t*> fields[] = {{L"edtISOFolder", L"RadioButton2"},
                                                             {L"edtFileFolder", L"RadioButton3"}};
  for (const auto& [field, radio] : fields) {
    // The picker is made of an edit and a browse button; the keys have to go to the inner edit.
    SetFocus(Get<ui::PickerEdit>(field).EditHandle());
    Key('C');
    EXPECT_TRUE(Get<ui::RadioButton>(radio).Checked()) << testing::PrintToString(std::wstring(field));
  }
  // Depends on edtFileFolder being last in fields: its RadioButton3 is the choice that disables
  // btnStart, as in the radio group table above.
  EXPECT_FALSE(Get<ui::Control>(L"btnStart").Enabled()) << "the folder source's handler ran";
}

TEST_F(KeyboardTest, BrowseButtonsAndTheDownloadTabsAreReachedWithTheKeys) {
  for (const wchar_t* field : {L"edtISOFolder", L"edtFileFolder", L"edtTargetDirFiles"}) {
    ui::PickerEdit& picker = Get<ui::PickerEdit>(field);
    // A disabled window cannot take the keyboard focus, so the picker is enabled whatever source
    // is chosen at the moment.
    picker.SetEnabled(true);
    SetFocus(picker.EditHandle());
    Key(VK_TAB);
    EXPECT_EQ(GetFocus(), picker.BrowseButtonHandle()) << testing::PrintToString(std::wstring(field));
  }
  // Queues one answer without a folder. The loop left the focus on the browse button of
  // edtTargetDirFiles, so Space must use that answer up, and an empty queue proves that the
  // browser was asked for.
  dialogs_.folders.push_back(std::nullopt);
  Key(VK_SPACE);
  EXPECT_TRUE(dialogs_.folders.empty()) << "Space on the browse button opened the folder browser";

  form_->ShowPage(host::MainPage::Downloads);
  PumpKeys(form_->Handle());
  ui::PageControl& tabs = Get<ui::PageControl>(L"PageControl3");
  SetFocus(Menu().Handle());
  HWND strip = nullptr;
  // Ten presses are the limit, so a strip that cannot be reached ends in the assertion below and
  // not in an endless loop.
  for (int i = 0; i < 10 && !strip; ++i) {
    Key(VK_TAB);
    char cls[64] = {};
    GetClassNameA(GetFocus(), cls, sizeof(cls));
    // The strip is recognised by the window class of the Windows tab control, as its handle is not
    // asked of the page control.
    if (std::string(cls) == "SysTabControl32") strip = GetFocus();
  }
  ASSERT_NE(strip, nullptr) << "Tab reaches the tabs";
  Key(VK_RIGHT);
  EXPECT_EQ(tabs.ActivePageIndex(), 1) << "Right shows \"Tools-Download\"";
  Key(VK_TAB);
  EXPECT_TRUE(IsChild(Get<ui::Control>(L"TabSheet14").Handle(), GetFocus())) << Describe(GetFocus());
  // Pressed while the focus is inside TabSheet14, the sheet this very key hides; the focus
  // therefore has to move to something visible, which is checked after the page index.
  Key(VK_PRIOR, {VK_CONTROL});
  EXPECT_EQ(tabs.ActivePageIndex(), 0) << "Ctrl+PgUp";
  EXPECT_TRUE(IsWindowVisible(GetFocus())) << Describe(GetFocus());
  Key(VK_NEXT, {VK_CONTROL});
  EXPECT_EQ(tabs.ActivePageIndex(), 1) << "Ctrl+PgDn";
}

TEST_F(KeyboardTest, TheEiCfgTextsLetTheTabKeyGo) {
  for (const wchar_t* link : {L"EiEdit", L"EiSrc"}) {
    form_->OpenToolsLink(link);
    PumpKeys(form_->Handle());
    // Each sub-page has its own text field, so the link decides which one is tested.
    ui::Control& memo = Get<ui::Control>(std::wstring(link) == L"EiEdit" ? L"memEi" : L"memEiSources");
    // A known text makes the last comparison meaningful: a tab character typed by any of the three
    // presses would change it.
    memo.SetText(L"[Channel]\r\nRetail\r\n");
    SetFocus(memo.Handle());
    Key(VK_TAB);
    EXPECT_NE(GetFocus(), memo.Handle()) << "Tab moved on";
    Key(VK_TAB, {VK_SHIFT});
    EXPECT_EQ(GetFocus(), memo.Handle()) << "Shift+Tab came back";
    // The field is entered backwards by the press before, so this one shows that it does not hold
    // on to Shift+Tab either.
    Key(VK_TAB, {VK_SHIFT});
    EXPECT_NE(GetFocus(), memo.Handle()) << "Shift+Tab moved on";
    EXPECT_EQ(memo.Text(), L"[Channel]\r\nRetail\r\n") << "no tab character in the file";
  }
}

TEST_F(KeyboardTest, TheFramesTabOrderIsMenuPictureMenuHilfeThenThePage) {
  SetFocus(Get<ui::Control>(L"imgMenu").Handle());
  Key(VK_TAB);
  EXPECT_EQ(GetFocus(), Menu().Handle()) << Describe(GetFocus());
  Key(VK_TAB);
  EXPECT_EQ(GetFocus(), Get<ui::Control>(L"JvLinkLabel6").Handle()) << "Hilfe after the menu above it";
  Key(VK_TAB);
  EXPECT_TRUE(IsChild(form_->PageControl1().Handle(), GetFocus())) << Describe(GetFocus());
  // The first press goes from the page back to JvLinkLabel6, the second from there to the menu.
  Key(VK_TAB, {VK_SHIFT});
  Key(VK_TAB, {VK_SHIFT});
  EXPECT_EQ(GetFocus(), Menu().Handle()) << Describe(GetFocus());
}

// Where the focus is: the window, and the item of a window with items of its own.
std::pair<HWND, int> FocusPlace() {
  // The handle alone is not enough to tell progress: Tab can go from link to link inside a
  // LinkList while the focus window stays the same. The index makes those places differ; -1 marks
  // a window that is neither a list nor the menu.
  const HWND focus = GetFocus();
  if (auto* list = dynamic_cast<ui::LinkList*>(ui::Control::FromHandle(focus))) return {focus, list->FocusIndex()};
  if (auto* menu = dynamic_cast<ui::CategoryButtons*>(ui::Control::FromHandle(focus))) return {focus, menu->FocusIndex()};
  return {focus, -1};
}

// Adds a full walk round the shown page to the keyboard fixture. Failures carry the text in where,
// because one test runs the walk for many pages.
class TabWalkTest : public KeyboardTest {
 protected:
  // Tab (or Shift+Tab) from where the focus is until it comes back; fails on a control out
  // of sight, on a key that leaves the focus where it was, and when it never comes back.
  void WalkRound(bool back, const std::string& where) {
    const std::pair<HWND, int> start = FocusPlace();
    ASSERT_TRUE(start.first && IsWindowVisible(start.first)) << where;
    std::pair<HWND, int> now = start;
    // The limit has to exceed the number of stops on the fullest page, list items included; a
    // longer round would be reported as one that never came back.
    for (int i = 0; i < 90; ++i) {
      if (back) Key(VK_TAB, {VK_SHIFT});
      else Key(VK_TAB);
      const std::pair<HWND, int> next = FocusPlace();
      ASSERT_NE(next.first, nullptr) << where;
      ASSERT_TRUE(IsWindowVisible(next.first)) << where << ": out of sight: " << Describe(next.first);
      // Compared with the previous place and checked before the return below, so a page with a
      // single stop fails too: there the first key would leave next equal to both now and start.
      ASSERT_NE(next, now) << where << ": the key left the focus on " << Describe(now.first);
      // Window and item must both match, so coming back to the same list on another link does not
      // yet close the round.
      if (next == start) return;
      now = next;
    }
    FAIL() << where << ": the focus never came back to " << Describe(start.first);
  }
  void WalkBothWays(const std::string& where) {
    FocusShownPage();
    // A failed ASSERT leaves just WalkRound, so the backward walk still runs and reports on its
    // own. After a good forward walk it begins at the same place.
    WalkRound(false, where + ", Tab");
    WalkRound(true, where + ", Shift+Tab");
  }
};

TEST_F(TabWalkTest, TabAndShiftTabGoRoundEveryPageAndSubPage) {
  for (int page = 0; page < 8; ++page) {
    // Tools is left out here because its menu and each of its sub-pages are walked separately
    // below.
    if (page == static_cast<int>(host::MainPage::Tools)) continue;
    form_->ShowPage(static_cast<host::MainPage>(page));
    PumpKeys(form_->Handle());
    WalkBothWays("page " + std::to_string(page));
  }
  ui::PageControl& downloads = Get<ui::PageControl>(L"PageControl3");
  form_->ShowPage(host::MainPage::Downloads);
  // The loop above walked Downloads with whatever tab was active; this makes sure that the second
  // one is covered.
  downloads.SetActivePageIndex(1);
  PumpKeys(form_->Handle());
  WalkBothWays("Downloads, Tools-Download");
  downloads.SetActivePageIndex(0);
  form_->Tools().actToolsExecute();
  PumpKeys(form_->Handle());
  WalkBothWays("Tools menu");
  for (const app::ToolsLink& link : app::kToolsLinks) {
    form_->OpenToolsLink(link.key);
    PumpKeys(form_->Handle());
    std::string name;
    // Narrows the key one character at a time for the failure text; that is exact for plain ASCII
    // keys such as VHD.
    for (const wchar_t* c = link.key; *c; ++c) name += static_cast<char>(*c);
    WalkBothWays("Tools sub-page " + name);
  }
}

}  // namespace
