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
