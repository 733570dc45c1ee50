// Controls and dialogs whose window is gone: a list reads as empty, a box that cannot be
// shown counts as the refusing answer.
#include <windows.h>

#include <gtest/gtest.h>

#include "platform/message_dialog.h"
#include "ui/controls.h"

namespace {

HWND MakeParent() {
  return CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr,
                         GetModuleHandleW(nullptr), nullptr);
}

TEST(ListWithoutWindow, ReadsAsNoSelection) {
  HWND parent = MakeParent();
  ASSERT_TRUE(parent);
  ui::ComboBox list(L"list", parent, RECT{0, 0, 100, 25}, false);
  ui::DriveList drives(L"drives", parent, RECT{0, 30, 100, 55}, ui::DriveList::kFixed);
  list.SetItems({L"eins", L"zwei"});
  list.SetItemIndex(1);
  ASSERT_EQ(list.Text(), L"zwei");
  ASSERT_NE(drives.Drive(), L'\0') << "the test prefix has fixed drives";
  DestroyWindow(parent);
  EXPECT_EQ(list.Text(), L"");
  EXPECT_EQ(drives.Drive(), L'\0');
}

TEST(MessageBoxThatFails, GivesTheRefusingAnswer) {
  HWND gone = MakeParent();
  DestroyWindow(gone);  // an owner that no longer exists: the box cannot be made
  const struct {
    platform::MsgButtons buttons;
    platform::MsgResult refusal;
  } cases[] = {
      {platform::MsgButtons::YesNo, platform::MsgResult::No},
      {platform::MsgButtons::OkCancel, platform::MsgResult::Cancel},
      {platform::MsgButtons::Ok, platform::MsgResult::Cancel},
  };
  for (const auto& c : cases)
    EXPECT_EQ(platform::ShowMessageDialog(gone, L"Frage", platform::MsgKind::Confirmation, c.buttons), c.refusal)
        << static_cast<int>(c.buttons);
}

}  // namespace

namespace {

// The question before a disk is erased: "Nein" is its default button, so Enter answers No.
int g_defaultButton = 0;

TEST(MessageBoxWithNoAsDefault, EnterAnswersNo) {
  HWND owner = MakeParent();
  ShowWindow(owner, SW_SHOW);
  g_defaultButton = 0;
  // Once the box is up: see which button has the focus (the default one), then press Enter.
  const UINT_PTR timer = SetTimer(nullptr, 0, 300, [](HWND, UINT, UINT_PTR id, DWORD) {
    HWND box = FindWindowW(L"#32770", L"Bestätigen");
    if (!box) return;  // not up yet: the timer comes again
    KillTimer(nullptr, id);
    g_defaultButton = GetDlgCtrlID(GetFocus());
    PostMessageW(box, WM_KEYDOWN, VK_RETURN, 0);
    PostMessageW(box, WM_KEYUP, VK_RETURN, 0);
  });
  ASSERT_NE(timer, 0u);
  const platform::MsgResult answer =
      platform::ShowMessageDialog(owner, L"Alle Daten auf X werden gelöscht. Fortfahren?",
                                  platform::MsgKind::Confirmation, platform::MsgButtons::YesNoDefaultNo);
  EXPECT_EQ(g_defaultButton, IDNO);
  EXPECT_EQ(answer, platform::MsgResult::No);
  DestroyWindow(owner);
}

}  // namespace
