// The menu on the left: its buttons show their pages, the menu button opens and closes it.
#include "platform/error_report.h"
#include "window/form_fixture.h"

namespace {

using testing_support::ClickCentre;
using testing_support::FormTest;
using testing_support::Pump;

// Drives the real window with messages and judges it by what Windows then reports: window
// rectangles, visibility, fonts and painted pixels. Each test makes the form and then shows it,
// the two resolution tests through the shared helper, which also sends the change of DPI. Clicks
// that alter the layout are followed by Pump, so that queued messages are handled before anything
// is measured.
class NavigationTest : public FormTest {
 protected:
  // Shows the window, then tells it that it moved to a monitor of 144 DPI, as Windows does.
  void ShowOnAMonitorOf144Dpi() {
    MakeForm();
    ShowForm();
    RECT window{};
    GetWindowRect(form_->Handle(), &window);
    // The message carries a proposed window rectangle. It keeps the top left corner and grows the
    // size by half, 800 to 1200 for example; multiplying before dividing matters, since 3 / 2
    // alone is 1 in integers.
    const RECT suggested{window.left, window.top, window.left + (window.right - window.left) * 3 / 2,
                         window.top + (window.bottom - window.top) * 3 / 2};
    // The two halves of wParam hold the horizontal and vertical DPI. Passing the address of a
    // local is fine because SendMessageW returns after the handling.
    SendMessageW(form_->Handle(), WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
    Pump();
  }
};

TEST_F(NavigationTest, EachMenuButtonShowsItsPage) {
  MakeForm();
  ShowForm();
  // Rows stand in menu order, while page is the index in the page control. The two differ: the
  // fourth button, Updates, opens page 5.
  const struct {
    const wchar_t* caption;
    int page;
    const wchar_t* pageCaption;
  } expected[] = {
      {L"Vorbereitungen", 0, L"1. Vorbereitungen"}, {L"ISO-Datei", 1, L"2a. ISO-Datei"},
      {L"USB-Stick", 2, L"2b. USB-Stick"},          {L"Updates", 5, L"Updates"},
      {L"Downloads", 4, L"Downloads"},              {L"Setup-Medium", 7, L"Setup-Medium"},
      {L"Tools", 3, L"Tools"},                      {L"Log", 6, L"Log ansehen"},
  };
  ui::CategoryButtons& menu = form_->CategoryButtons1();
  // Must stop the test on a mismatch, as the loop uses the table's indexes on the menu.
  ASSERT_EQ(menu.ItemCount(), std::size(expected));
  // Backwards, so every click changes the page.
  for (size_t i = std::size(expected); i-- > 0;) {
    SCOPED_TRACE(i);
    EXPECT_EQ(menu.ItemAt(i).caption, expected[i].caption);
    ClickMenu(i);
    ui::PageControl& pages = form_->PageControl1();
    EXPECT_EQ(pages.ActivePageIndex(), expected[i].page);
    EXPECT_EQ(pages.Page(static_cast<size_t>(expected[i].page)).Caption(), expected[i].pageCaption);
    EXPECT_TRUE(IsWindowVisible(pages.Page(static_cast<size_t>(expected[i].page)).Handle()));
    for (size_t other = 0; other < pages.PageCount(); ++other) {
      if (static_cast<int>(other) != expected[i].page) {
        EXPECT_FALSE(IsWindowVisible(pages.Page(other).Handle()));
      }
    }
  }
}

TEST_F(NavigationTest, MenuButtonTogglesBetweenOpenedAndCompactWidth) {
  MakeForm();
  ShowForm();
  ui::SplitView& menu = form_->SV();
  auto width = [](HWND hwnd) {
    RECT rc{};
    GetWindowRect(hwnd, &rc);
    return rc.right - rc.left;
  };
  auto pageLeft = [this] {
    RECT rc{};
    GetWindowRect(form_->PageControl1().Handle(), &rc);
    // A RECT is passed as two points and moved from screen to client coordinates of the form, so
    // the result does not depend on where the window stands.
    MapWindowPoints(nullptr, form_->Handle(), reinterpret_cast<POINT*>(&rc), 2);
    return rc.left;
  };
  ASSERT_TRUE(menu.Opened());
  EXPECT_EQ(width(menu.Handle()), 150);
  // The page's left edge equals the menu's width in both states, 150 opened and 46 compact, so the
  // page takes up the space the menu gives free.
  EXPECT_EQ(pageLeft(), 150);

  ui::Picture& button = Get<ui::Picture>(L"imgMenu");
  RECT rc{};
  GetClientRect(button.Handle(), &rc);
  ClickCentre(button.Handle(), rc);
  Pump();
  EXPECT_FALSE(menu.Opened());
  EXPECT_EQ(width(menu.Handle()), 46);
  EXPECT_EQ(pageLeft(), 46);

  ClickCentre(button.Handle(), rc);
  Pump();
  EXPECT_TRUE(menu.Opened());
  EXPECT_EQ(width(menu.Handle()), 150);
  EXPECT_EQ(pageLeft(), 150);
}

TEST_F(NavigationTest, TheHotMenuButtonMarksItsCaptionOnly) {
  MakeForm();
  ShowForm();
  ui::CategoryButtons& menu = form_->CategoryButtons1();
  const RECT button = menu.ItemRect(1);
  const int middle = (button.top + button.bottom) / 2;
  SendMessageW(menu.Handle(), WM_MOUSEMOVE, 0, MAKELPARAM((button.left + button.right) / 2, middle));
  // Without a hot item the pixel checks below would say nothing, so the test stops here.
  ASSERT_EQ(menu.HotIndex(), 1);
  const SIZE size = menu.ClientSize();
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  // Made from the screen's context, because a new memory context holds a monochrome bitmap and one
  // compatible with it would lose the colours.
  HBITMAP bitmap = CreateCompatibleBitmap(screen, size.cx, size.cy);
  ReleaseDC(nullptr, screen);
  HGDIOBJ previous = SelectObject(dc, bitmap);
  // Paints into the bitmap instead of reading the screen, so windows lying above cannot change the
  // pixels.
  SendMessageW(menu.Handle(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
  const COLORREF hot = ui::CategoryButtons::kHotColour;
  const int captionLeft = 9 + 40 + 8;  // icon offset, icon, gap
  // captionLeft is 57, so this samples x = 55: the mark starts a little before the caption. The
  // later points lie outside it on each side.
  EXPECT_EQ(GetPixel(dc, captionLeft - 2, middle), hot) << "just before the caption";
  EXPECT_NE(GetPixel(dc, 2, middle), hot) << "left of the icon";
  EXPECT_NE(GetPixel(dc, 10, button.top + 1), hot) << "the icon's corner";
  EXPECT_NE(GetPixel(dc, button.right - 2, middle), hot) << "right of the caption";
  EXPECT_NE(GetPixel(dc, captionLeft, button.top), hot) << "the button's top edge";
  // A bitmap cannot be deleted while it is selected into a context, so the old one goes back
  // first.
  SelectObject(dc, previous);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

TEST_F(NavigationTest, MovingToAMonitorWithAnotherResolutionScalesControlsAndFonts) {
  ShowOnAMonitorOf144Dpi();
  auto size = [](HWND hwnd) {
    RECT rc{};
    GetWindowRect(hwnd, &rc);
    return SIZE{rc.right - rc.left, rc.bottom - rc.top};
  };
  const SIZE button = size(Get<ui::Button>(L"btnStart").Handle());
  // 175 x 1.5 is 262.5 and 41 x 1.5 is 61.5; both halves are rounded up.
  EXPECT_EQ(button.cx, 263);  // 175 x 1.5
  EXPECT_EQ(button.cy, 62);   // 41 x 1.5
  EXPECT_EQ(size(form_->SV().Handle()).cx, 225);
  LOGFONTW font{};
  GetObjectW(reinterpret_cast<HFONT>(SendMessageW(Get<ui::Button>(L"btnStart").Handle(), WM_GETFONT, 0, 0)),
             sizeof(font), &font);
  // A negative height means the height of the characters without internal leading; 16 x 1.5 gives
  // 24.
  EXPECT_EQ(font.lfHeight, -24);  // Tahoma 16 pixels at 144 DPI
  EXPECT_EQ(size(Get<ui::Panel>(L"Panel2").Handle()).cy, 107) << "the header";
}

TEST_F(NavigationTest, AtAnotherResolutionEveryPlacedControlKeepsItsDesignScaled) {
  ShowOnAMonitorOf144Dpi();
  auto scaled = [](int v) { return MulDiv(v, 144, 96); };
  int checked = 0;
  for (ui::Control* control : form_->Controls().All()) {
    const ui::DesignRect& design = control->Design();
    if (control->align != ui::Align::None || (design.w == 0 && design.h == 0)) continue;  // placed by alignment
    RECT rc{};
    GetWindowRect(control->Handle(), &rc);
    // Design positions are relative to the parent, so the screen rectangle is converted to the
    // parent's client area before comparing.
    MapWindowPoints(nullptr, GetParent(control->Handle()), reinterpret_cast<POINT*>(&rc), 2);
    const std::string name(control->Name().begin(), control->Name().end());
    // One pixel of tolerance allows for edges and sizes being rounded separately.
    EXPECT_NEAR(rc.left, scaled(design.x), 1) << name;
    EXPECT_NEAR(rc.top, scaled(design.y), 1) << name;
    EXPECT_NEAR(rc.right - rc.left, scaled(design.w), 1) << name;
    // A combo box's window is as tall as its field; the design height also holds the list.
    if (!dynamic_cast<ui::ComboBox*>(control)) {
      EXPECT_NEAR(rc.bottom - rc.top, scaled(design.h), 1) << name;
    }
    ++checked;
  }
  // Guards against a loop that skipped nearly everything and so passed without checking.
  EXPECT_GT(checked, 120) << "the controls of every page";
  RECT downloads{};
  GetWindowRect(Get<ui::PageControl>(L"PageControl3").Handle(), &downloads);
  EXPECT_NEAR(downloads.right - downloads.left, 921, 1) << "the inner tabs of the Downloads page: 614 x 1.5";
  EXPECT_NEAR(downloads.bottom - downloads.top, 623, 1);
  RECT windowsTab{};
  GetWindowRect(Get<ui::TabPage>(L"TabSheet12").Handle(), &windowsTab);
  EXPECT_EQ(windowsTab.right - windowsTab.left, downloads.right - downloads.left) << "its pages fill it";
}

TEST_F(NavigationTest, HandlerErrorsAreReportedAndTheWindowGoesOn) {
  MakeForm();
  ShowForm();
  ui::Button& button = Get<ui::Button>(L"btnStart");
  // Replaces the real handler, so the click throws while the window handles a message. The error's
  // text must reach the message box unchanged.
  button.onClick = [] { throw platform::AppError(L"Zugriff verweigert."); };
  SendMessageW(button.Handle(), BM_CLICK, 0, 0);
  Pump();
  ASSERT_EQ(dialogs_.messages.size(), 1u);
  EXPECT_EQ(dialogs_.messages[0].text, L"Zugriff verweigert.");
  EXPECT_EQ(dialogs_.messages[0].kind, platform::MsgKind::Error);
  // A later click that still changes the page shows that the window survived the exception.
  ClickMenu(1);
  EXPECT_EQ(form_->PageControl1().ActivePageIndex(), 1);
}

}  // namespace
