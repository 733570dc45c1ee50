// The window with the keyboard alone: the menu, the Tools list, links and the reading order.
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/tools_menu.h"
#include "app/tools_page.h"
#include "platform/shell.h"
#include "window/keyboard_fixture.h"

namespace {

using testing_support::Describe;
using testing_support::KeyboardTest;
using testing_support::PumpKeys;

// The focus events the window sends, as assistive technology hears them.
std::vector<std::pair<HWND, LONG>>* g_focusEvents = nullptr;

TEST_F(KeyboardTest, TheMenuIsReachedWithTabAndOpensPagesWithArrowsAndEnter) {
  std::vector<std::pair<HWND, LONG>> events;
  // The hook takes a plain function pointer, so its lambda cannot capture events and reaches the
  // vector through this global instead.
  g_focusEvents = &events;
  // Limited to focus events of this process. With WINEVENT_OUTOFCONTEXT they are delivered through
  // the message queue of this thread, so they arrive while it handles messages and not inside the
  // focus change itself.
  const HWINEVENTHOOK hook = SetWinEventHook(
      EVENT_OBJECT_FOCUS, EVENT_OBJECT_FOCUS, nullptr,
      [](HWINEVENTHOOK, DWORD, HWND hwnd, LONG object, LONG child, DWORD, DWORD) {
        // For the client area, child carries the item; the null test drops an event that comes
        // when no vector is set.
        if (g_focusEvents && object == OBJID_CLIENT) g_focusEvents->push_back({hwnd, child});
      },
      GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
  ASSERT_TRUE(TabTo(Menu().Handle())) << "Tab reaches the category menu";
  EXPECT_EQ(Menu().FocusIndex(), 0) << "the item of the page on show";
  Key(VK_DOWN);
  Key(VK_DOWN);
  EXPECT_EQ(Menu().FocusIndex(), 2);
  // The hook goes first and the pointer after it, so that no callback can meet a vector that has
  // ended.
  if (hook) UnhookWinEvent(hook);
  g_focusEvents = nullptr;
  // Child ids count from 1 and FocusIndex from 0: arriving by Tab marks item 0 as child 1, and the
  // two Down keys give children 2 and 3.
  const std::vector<std::pair<HWND, LONG>> expected = {
      {Menu().Handle(), 1}, {Menu().Handle(), 2}, {Menu().Handle(), 3}};
  std::vector<std::pair<HWND, LONG>> menuEvents;
  for (const auto& e : events)  // the system's own event for the window as a whole aside
    if (e.first == Menu().Handle() && e.second != CHILDID_SELF) menuEvents.push_back(e);
  EXPECT_EQ(menuEvents, expected) << "a focus event for each item the mark reaches";
  EXPECT_EQ(Page(), 0) << "moving the mark opens nothing";
  Key(VK_RETURN);
  EXPECT_EQ(Page(), static_cast<int>(host::MainPage::Usb)) << "2b. USB-Stick";
  // Needs no Enter: the key changes the page at once, here from item 2 to item 3.
  Key(VK_TAB, {VK_CONTROL});
  EXPECT_EQ(Page(), static_cast<int>(host::MainPage::Updates)) << "Ctrl+Tab: the next item's page";
  // Two presses go from Updates past Usb to Iso, which tells a real step back from a mere undo of
  // the last key.
  Key(VK_TAB, {VK_CONTROL, VK_SHIFT});
  Key(VK_TAB, {VK_CONTROL, VK_SHIFT});
  EXPECT_EQ(Page(), static_cast<int>(host::MainPage::Iso)) << "Ctrl+Shift+Tab: back two";
  // Goes to the menu, so the page keys above must have left the focus there. Index 7 is the last
  // of eight items.
  Key(VK_END);
  EXPECT_EQ(Menu().FocusIndex(), 7);
  Key(VK_SPACE);
  EXPECT_EQ(Page(), static_cast<int>(host::MainPage::Log));
  Key(VK_HOME);
  Key(VK_RETURN);
  EXPECT_EQ(Page(), static_cast<int>(host::MainPage::Prepare));
}

TEST_F(KeyboardTest, TheToolsListOpensASubPageAndAltLeftReturnsToIt) {
  ASSERT_TRUE(TabTo(Menu().Handle()));
  // End marks the last item, Log, and Up the one before it, so Enter opens Tools.
  Key(VK_END);
  Key(VK_UP);
  Key(VK_RETURN);
  ASSERT_EQ(Page(), static_cast<int>(host::MainPage::Tools));
  app::ToolsPage& tools = form_->Tools();
  // The page can show its menu or a sub-page; the list can take the focus only while the menu
  // panel is the one on show.
  ASSERT_TRUE(IsWindowVisible(tools.HtLabel1().Handle()));
  ASSERT_TRUE(TabTo(tools.HtLabel1().Handle())) << "Tab reaches the Tools list";
  EXPECT_EQ(tools.HtLabel1().FocusIndex(), 0);
  // Finds the link by its text, so links may be added before it without touching the test. The
  // position is then used as the list's FocusIndex, which requires the list to keep the order of
  // kToolsLinks.
  const size_t cpu = static_cast<size_t>(
      std::find_if(app::kToolsLinks.begin(), app::kToolsLinks.end(),
                   [](const app::ToolsLink& l) { return std::wstring(l.text) == L"CPU-Check (für Windows 10)"; }) -
      app::kToolsLinks.begin());
  for (size_t i = 0; i < cpu; ++i) Key(VK_DOWN);
  EXPECT_EQ(tools.HtLabel1().FocusIndex(), static_cast<int>(cpu));
  Key(VK_RETURN);
  EXPECT_FALSE(IsWindowVisible(tools.pnlToolsMenu().Handle()));
  const HWND cpuPage = Get<ui::Control>(L"tabCPUCheck").Handle();
  EXPECT_TRUE(IsWindowVisible(cpuPage)) << "the CPU-Check sub-page";
  EXPECT_TRUE(IsChild(cpuPage, GetFocus())) << "the focus went along to the sub-page";
  // VK_MENU is the Alt key. The focus is inside the sub-page at this point, so the key has to work
  // from one of its controls.
  Key(VK_LEFT, {VK_MENU});
  EXPECT_TRUE(IsWindowVisible(tools.pnlToolsMenu().Handle())) << "Alt+Left: back to the menu";
  EXPECT_FALSE(IsWindowVisible(cpuPage));
  EXPECT_EQ(GetFocus(), tools.HtLabel1().Handle());
  // The mark must survive the list being hidden and shown again; starting over at 0 would lose the
  // user's place.
  EXPECT_EQ(tools.HtLabel1().FocusIndex(), static_cast<int>(cpu)) << "back on the link that was opened";

  // Home and End go to the first and the last link; Tab inside the list goes from link to
  // link; the back picture opens the menu with Enter.
  Key(VK_END);
  EXPECT_EQ(tools.HtLabel1().FocusIndex(), static_cast<int>(app::kToolsLinks.size()) - 1);
  Key(VK_HOME);
  EXPECT_EQ(tools.HtLabel1().FocusIndex(), 0);
  // The list keeps the focus here and its index goes from 0 to 1, which is why code that follows
  // the focus has to look at the index as well as the window.
  Key(VK_TAB);
  EXPECT_EQ(tools.HtLabel1().FocusIndex(), 1);
  Key(VK_RETURN);  // "Ei.cfg aus Sources"
  ASSERT_FALSE(IsWindowVisible(tools.pnlToolsMenu().Handle()));
  // Kept before the next key, since Enter acts on whatever has the focus and would otherwise hide
  // which control that was.
  const HWND back = GetFocus();
  EXPECT_EQ(back, Get<ui::Control>(L"Image3").Handle()) << "the back picture has the focus";
  Key(VK_RETURN);
  EXPECT_TRUE(IsWindowVisible(tools.pnlToolsMenu().Handle()));
  // Backspace outside a text field goes back too.
  Key(VK_RETURN);
  // Enter opened a sub-page again without any arrow or Tab, so going back by the picture had
  // returned the focus to the list.
  ASSERT_FALSE(IsWindowVisible(tools.pnlToolsMenu().Handle()));
  Key(VK_BACK);
  EXPECT_TRUE(IsWindowVisible(tools.pnlToolsMenu().Handle()));
}

TEST_F(KeyboardTest, EnterOnTheDownloadsPagesFirstLinkOpensItsAddress) {
  std::vector<platform::ShellOpenCall> calls;
  // Collects what would be opened, so the address can be compared; the calls are told apart by
  // their order: Enter, Space, Click.
  platform::SetShellOpenRecorder([&calls](const platform::ShellOpenCall& call) { calls.push_back(call); });
  ASSERT_TRUE(TabTo(Menu().Handle()));
  // The mark starts on item 0, so four steps down put it on item 4, Downloads.
  for (int i = 0; i < 4; ++i) Key(VK_DOWN);
  Key(VK_RETURN);
  ASSERT_EQ(Page(), static_cast<int>(host::MainPage::Downloads));
  // Tab on until a link of the page has the focus: its first link in reading order.
  HWND link = nullptr;
  const HWND downloads = Get<ui::Control>(L"tabDownloads").Handle();
  for (int i = 0; i < 20 && !link; ++i) {
    Key(VK_TAB);
    auto* control = dynamic_cast<ui::LinkLabel*>(ui::Control::FromHandle(GetFocus()));
    // Both tests are needed: the focus must be on a LinkLabel, and that label must lie inside
    // tabDownloads, so a link in the frame around the page does not count.
    if (control && IsChild(downloads, control->Handle())) link = control->Handle();
  }
  ASSERT_NE(link, nullptr) << "Tab reaches a link";
  Key(VK_RETURN);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].verb, L"open");
  EXPECT_TRUE(calls[0].file.starts_with(L"https://")) << testing::PrintToString(calls[0].file);
  Key(VK_SPACE);
  ASSERT_EQ(calls.size(), 2u) << "Space as well";
  // The cast is sound because link was set from a successful dynamic_cast. Click is the reference
  // for the comparison, which spares the test from naming an address.
  static_cast<ui::LinkLabel*>(ui::Control::FromHandle(link))->Click();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].file, calls[2].file) << "the key opens what a click opens";
  platform::SetShellOpenRecorder(nullptr);
}

TEST_F(KeyboardTest, TabNeverLandsOnAHiddenPagesControlAndFollowsTheReadingOrder) {
  for (int page = 0; page < 8; ++page) {
    SCOPED_TRACE(page);
    // Page numbers double as menu positions here, so the menu must list the pages in the order of
    // host::MainPage.
    Menu().Press(static_cast<size_t>(page));
    PumpKeys(form_->Handle());
    // Puts the start of the walk at the same place for each page, whatever the page took the focus
    // to.
    SetFocus(Menu().Handle());
    std::vector<HWND> seen;
    for (int i = 0; i < 60; ++i) {
      Key(VK_TAB);
      const HWND focus = GetFocus();
      // Ends at the menu or at the first window seen before. Inside the Tools list Tab changes the
      // link but not the window, so there the second link already ends the walk.
      if (focus == Menu().Handle() || std::find(seen.begin(), seen.end(), focus) != seen.end()) break;
      seen.push_back(focus);
      EXPECT_TRUE(IsWindowVisible(focus)) << "a control out of sight has the focus: " << Describe(focus);
      // IsWindowVisible says nothing about being covered by another window, so a sub-page lying
      // under the open Tools menu needs this check of its own.
      EXPECT_FALSE(IsWindowVisible(form_->Tools().pnlToolsMenu().Handle()) &&
                   IsChild(form_->Tools().PageControl2().Handle(), focus))
          << "a sub-page's control under the Tools menu has the focus: " << Describe(focus);
    }
    // Siblings come in reading order: each one lies below, or in the same row right of, the one before.
    for (size_t i = 1; i < seen.size(); ++i) {
      // Order is judged between neighbours in one container; positions across containers say
      // nothing about reading order.
      if (GetParent(seen[i]) != GetParent(seen[i - 1])) continue;
      RECT a{}, b{};
      GetWindowRect(seen[i - 1], &a);
      GetWindowRect(seen[i], &b);
      // Two controls share a row when the middle of each lies above the bottom of the other, with
      // both sides doubled to avoid halves. For a from 100 to 120 and b from 104 to 130, 234 < 240
      // and 220 < 260 hold, so b must be further right. With b from 112 to 132, 244 < 240 fails,
      // and b need only start no higher than a.
      const bool sameRow = 2 * b.top + (b.bottom - b.top) < 2 * a.bottom && 2 * a.top + (a.bottom - a.top) < 2 * b.bottom;
      EXPECT_TRUE(sameRow ? b.left > a.left : b.top >= a.top) << Describe(seen[i - 1]) << " before " << Describe(seen[i]);
    }
  }
}

}  // namespace

namespace {

// Adds nothing to the fixture; it gives the test a suite name of its own, by which it can be
// filtered.
class UsbStickKeyboardTest : public KeyboardTest {};

TEST_F(UsbStickKeyboardTest, TheStickPageIsReachedAndWorkedWithKeysAlone) {
  ASSERT_TRUE(TabTo(Menu().Handle()));
  Key(VK_END);
  Key(VK_UP);
  Key(VK_RETURN);
  app::ToolsPage& tools = form_->Tools();
  ASSERT_TRUE(TabTo(tools.HtLabel1().Handle()));
  while (tools.HtLabel1().FocusIndex() + 1 < static_cast<int>(app::kToolsLinks.size())) Key(VK_DOWN);
  Key(VK_RETURN);  // the twelfth link
  ASSERT_TRUE(IsWindowVisible(Get<ui::Control>(L"tabUsbStick").Handle()));
  EXPECT_EQ(GetFocus(), Get<ui::Control>(L"Image14").Handle()) << "the back picture first";

  // Tab walks the group in reading order; the image file field waits for its box, and the
  // two schemes are one stop, the chosen one.
  const wchar_t* const walk[] = {L"edtStickFolder", L"btnStickFolder", L"cbUsbDisk", L"btnRefreshDisks",
                                 L"chkImageFile",   L"rdMBR",          L"edtVolumeLabel", L"chkVerify",
                                 L"btnWriteStick"};
  // The focus is on Image14 at the start, so each round presses Tab before it compares. The names
  // must therefore be neighbours in the tab order: one stop too many would put all later rounds
  // out of step.
  for (const wchar_t* name : walk) {
    Key(VK_TAB);
    EXPECT_EQ(GetFocus(), Get<ui::Control>(name).Handle()) << "expected " << Describe(Get<ui::Control>(name).Handle())
                                                           << ", focus on " << Describe(GetFocus());
  }
  ASSERT_TRUE(TabTo(Get<ui::Control>(L"edtStickFolder").Handle()));
  // From the first field of the group, one step back has to leave it again for the picture.
  Key(VK_TAB, {VK_SHIFT});
  EXPECT_EQ(GetFocus(), Get<ui::Control>(L"Image14").Handle()) << "the back picture comes before the group";
  // The arrow keys choose the scheme.
  ASSERT_TRUE(TabTo(Get<ui::Control>(L"rdMBR").Handle()));
  // One arrow moves focus and choice together, so the focus, the new check and the cleared old one
  // are tested separately.
  Key(VK_RIGHT);
  EXPECT_EQ(GetFocus(), Get<ui::Control>(L"rdGPT").Handle());
  EXPECT_TRUE(Get<ui::RadioButton>(L"rdGPT").Checked());
  EXPECT_FALSE(Get<ui::RadioButton>(L"rdMBR").Checked());
  Key(VK_TAB);
  EXPECT_EQ(GetFocus(), Get<ui::Control>(L"edtVolumeLabel").Handle()) << "Tab leaves the group";
  // Space ticks the box, and the file field is reached after it.
  ASSERT_TRUE(TabTo(Get<ui::Control>(L"chkImageFile").Handle()));
  // Ticking the box turns the image file field into two more stops, the edit and its browse
  // button, which the walk above did not meet.
  Key(VK_SPACE);
  EXPECT_TRUE(Get<ui::CheckBox>(L"chkImageFile").Checked());
  Key(VK_TAB);
  // Unlike edtStickFolder, this field is a PickerEdit, so the focus is compared with its inner
  // windows and not with Handle().
  EXPECT_EQ(GetFocus(), Get<ui::PickerEdit>(L"edtImageFile").EditHandle());
  Key(VK_TAB);
  EXPECT_EQ(GetFocus(), Get<ui::PickerEdit>(L"edtImageFile").BrowseButtonHandle()) << "the browse button is a stop";
  Key(VK_TAB);
  // The walk found rdMBR at this place; the stop has followed the choice made with the arrow key.
  EXPECT_EQ(GetFocus(), Get<ui::Control>(L"rdGPT").Handle()) << "the chosen scheme";

  // Enter on "Stick schreiben": without installation files, the error box says so.
  ASSERT_TRUE(TabTo(Get<ui::Control>(L"btnWriteStick").Handle()));
  Key(VK_RETURN);
  // Must hold before messages[0] is read, and also shows that Enter raised a single box.
  ASSERT_EQ(dialogs_.messages.size(), 1u);
  EXPECT_EQ(dialogs_.messages[0].text, L"Kein Installationsordner gefunden: Im gewählten Ordner fehlt sources\\boot.wim.");
  Key(VK_LEFT, {VK_MENU});
  EXPECT_TRUE(IsWindowVisible(tools.pnlToolsMenu().Handle())) << "Alt+Left: back to the menu";
}

}  // namespace
