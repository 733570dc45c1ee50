// The menu on the left: its buttons show their pages, the menu button opens and closes it.
#include "platform/error_report.h"
#include "window/form_fixture.h"

namespace {

using testing_support::ClickCentre;
using testing_support::FormTest;
using testing_support::Pump;

using NavigationTest = FormTest;

TEST_F(NavigationTest, EachMenuButtonShowsItsPage) {
  MakeForm();
  ShowForm();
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
    for (size_t other = 0; other < pages.PageCount(); ++other)
      if (static_cast<int>(other) != expected[i].page) EXPECT_FALSE(IsWindowVisible(pages.Page(other).Handle()));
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
    MapWindowPoints(nullptr, form_->Handle(), reinterpret_cast<POINT*>(&rc), 2);
    return rc.left;
  };
  ASSERT_TRUE(menu.Opened());
  EXPECT_EQ(width(menu.Handle()), 150);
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

TEST_F(NavigationTest, HandlerErrorsAreReportedAndTheWindowGoesOn) {
  MakeForm();
  ShowForm();
  ui::Button& button = Get<ui::Button>(L"btnStart");
  button.onClick = [] { throw platform::AppError(L"Zugriff verweigert."); };
  SendMessageW(button.Handle(), BM_CLICK, 0, 0);
  Pump();
  ASSERT_EQ(dialogs_.messages.size(), 1u);
  EXPECT_EQ(dialogs_.messages[0].text, L"Zugriff verweigert.");
  EXPECT_EQ(dialogs_.messages[0].kind, platform::MsgKind::Error);
  ClickMenu(1);
  EXPECT_EQ(form_->PageControl1().ActivePageIndex(), 1);
}

}  // namespace
