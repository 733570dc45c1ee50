// Settings that cannot be saved at the end: the error box names the file and tries again
// on "Ja", and a link among the save's temporary files is never followed.
#include "platform/settings_document.h"
#include "window/form_fixture.h"
#include "window/linux_tools.h"

namespace {

using testing_support::FormTest;
using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;

class SettingsSaveTest : public FormTest {
 protected:
  int StoredChoice() {
    platform::SettingsDocument doc;
    return doc.Load(ReadFileBytes(SettingsPath())) ? doc.ReadInteger(L"Form1\\RadioButton_Checked", 0) : 0;
  }
  void ChooseFolderSourceAndClose() {
    SendMessageW(Get<ui::RadioButton>(L"RadioButton3").Handle(), BM_CLICK, 0, 0);
    testing_support::Pump();
    CloseForm();
  }
  std::wstring BoxStart() const {
    return L"Die Einstellungen konnten nicht gespeichert werden:\r" + SettingsPath() + L"\r";
  }
};

// Each case makes the file unwritable in its own way, and the first box's "Ja" comes after
// the cause is gone, so the second attempt saves.
TEST_F(SettingsSaveTest, AFailedSaveAsksAndSavesOnTheNextAttempt) {
  HANDLE held = INVALID_HANDLE_VALUE;
  const struct {
    const char* name;
    std::function<void()> before, cure;
    const wchar_t* status;  // the status line's start after loading, empty: none
  } cases[] = {
      {"a folder in the file's place",
       [&] { CreateDirectoryW(SettingsPath().c_str(), nullptr); },
       [&] { RemoveDirectoryW(SettingsPath().c_str()); }, L"Einstellungen nicht lesbar: "},
      {"the file held open by another program at the end",
       [&] { WriteFileBytes(SettingsPath(), "<Configuration/>"); },
       [&] { CloseHandle(held); }, L""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.before();
    MakeForm();
    ShowForm();
    EXPECT_EQ(form_->StatusBar().Text().substr(0, std::wstring(c.status).size()), c.status);
    if (std::string(c.name).find("held") != std::string::npos) {
      held = CreateFileW(SettingsPath().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
      ASSERT_NE(held, INVALID_HANDLE_VALUE);
    }
    dialogs_.messages.clear();
    dialogs_.answers = {platform::MsgResult::Yes};
    dialogs_.onMessage = [&] {
      if (dialogs_.messages.size() == 1) c.cure();
    };
    ChooseFolderSourceAndClose();
    dialogs_.onMessage = nullptr;
    ASSERT_EQ(dialogs_.messages.size(), 1u) << "one box, then the second attempt saved";
    EXPECT_EQ(dialogs_.messages[0].kind, platform::MsgKind::Error);
    EXPECT_EQ(dialogs_.messages[0].buttons, platform::MsgButtons::YesNo);
    EXPECT_EQ(dialogs_.messages[0].text.substr(0, BoxStart().size()), BoxStart()) << "it names the file";
    EXPECT_EQ(StoredChoice(), 3) << "the values were saved";
    DeleteFileW(SettingsPath().c_str());
  }
}

TEST_F(SettingsSaveTest, AFileLockedFromStartToEndIsLeftAsItIsOnlyAfterTheUserSaysSo) {
  WriteFileBytes(SettingsPath(), "<Configuration><Form1><RadioButton_Checked>2</RadioButton_Checked></Form1>"
                                 "</Configuration>");
  HANDLE held = CreateFileW(SettingsPath().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  MakeForm();
  ShowForm();
  const std::wstring start = L"Einstellungen nicht lesbar: " + SettingsPath() + L" (";
  EXPECT_EQ(form_->StatusBar().Text().substr(0, start.size()), start);
  dialogs_.answers = {platform::MsgResult::Yes, platform::MsgResult::No};
  ChooseFolderSourceAndClose();
  CloseHandle(held);
  ASSERT_EQ(dialogs_.messages.size(), 2u) << "tried again after Ja, given up after Nein";
  EXPECT_NE(dialogs_.messages[1].text.find(L"nicht lesbar und wird nicht überschrieben"), std::wstring::npos);
  EXPECT_EQ(StoredChoice(), 2) << "the file that could never be read stays";
  EXPECT_FALSE(testing_support::Exists(SettingsPath() + L".bak"));
}

// A leftover temporary file of a save is a link to a file elsewhere (Wine opens what such a
// link points to): the start's clean-up leaves what it points to alone.
TEST_F(SettingsSaveTest, ALinkAmongTheTemporaryFilesIsNeverFollowed) {
  const std::wstring victim = dir_ + L"victim.txt";
  const std::wstring link = SettingsPath() + L".4000000000-1.new";
  WriteFileBytes(victim, "victim");
  ASSERT_TRUE(testing_support::MakeUnixLink(victim, link));
  MakeForm();
  ShowForm();
  ChooseFolderSourceAndClose();
  EXPECT_EQ(ReadFileBytes(victim), "victim");
  EXPECT_EQ(StoredChoice(), 3);
  testing_support::RemoveUnixLink(link);
}

}  // namespace
