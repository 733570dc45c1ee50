// The elevated start: the record handed to the shell, and real starts of the stand-in with
// the report on the status line.
#include "platform/shell.h"
#include "window/form_fixture.h"
#include "window/standin_support.h"

namespace {

using testing_support::FormTest;
using testing_support::InstallStandin;
using testing_support::ReadRecords;
using testing_support::WaitForRecords;

TEST(ElevatedStartRecord, SetsOnlyTheMembersAnElevatedStartNeeds) {
  const std::wstring file = L"C:\\zhf\\Tools\\Rufus\\rufus.exe", folder = L"C:\\zhf\\Tools\\Rufus", params = L"/install";
  HWND owner = reinterpret_cast<HWND>(0x1234);
  const SHELLEXECUTEINFOW full = platform::ElevatedStartRecord(owner, file, folder, params);
  EXPECT_EQ(full.cbSize, sizeof(SHELLEXECUTEINFOW));
  EXPECT_EQ(full.fMask, 0x500u);
  EXPECT_EQ(full.hwnd, owner);
  EXPECT_STREQ(full.lpVerb, L"runas");
  // EXPECT_EQ compares addresses here, not texts: the record points into the caller's strings, so
  // these must outlive its use. The verb has no such source string and is compared by content.
  EXPECT_EQ(full.lpFile, file.c_str());
  EXPECT_EQ(full.lpParameters, params.c_str());
  EXPECT_EQ(full.lpDirectory, folder.c_str());
  EXPECT_EQ(full.nShow, SW_SHOWNORMAL);
  EXPECT_EQ(full.hInstApp, nullptr);
  EXPECT_EQ(full.lpIDList, nullptr);
  EXPECT_EQ(full.lpClass, nullptr);
  EXPECT_EQ(full.hkeyClass, nullptr);
  EXPECT_EQ(full.dwHotKey, 0u);
  EXPECT_EQ(full.hProcess, nullptr);

  // c_str() of an empty string is a valid pointer to a terminator, so a null member proves that
  // the empty text was turned into "not given".
  const std::wstring empty;
  const SHELLEXECUTEINFOW bare = platform::ElevatedStartRecord(nullptr, file, empty, empty);
  EXPECT_EQ(bare.lpParameters, nullptr) << "no parameters member for an empty text";
  EXPECT_EQ(bare.lpDirectory, nullptr) << "no folder for an empty text";
  EXPECT_EQ(platform::ElevatedStartRecord(nullptr, empty, empty, empty).lpFile, nullptr);
}

class LaunchProgramTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    MakeForm();
    ShowForm();
  }
};

TEST_F(LaunchProgramTest, StartsTheProgramInItsFolderWithItsParameters) {
  const std::wstring folder = dir_ + L"Tools\\Rufus";
  // CreateDirectoryW makes the last level only, so Tools must already exist in dir_.
  ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
  const std::wstring program = folder + L"\\rufus.exe";
  InstallStandin(program);
  form_->LaunchProgram(program, folder, L"/install /q");
  EXPECT_EQ(form_->StatusBar().Text(), L"Gestartet: " + program);
  ASSERT_TRUE(WaitForRecords(program, 1));
  const auto record = ReadRecords(program).at(0);
  EXPECT_EQ(record.folder, folder);
  EXPECT_NE(record.commandLine.find(L"rufus.exe"), std::wstring::npos);
  // The leading blank is part of the expected ending, so the parameters must be separated from the
  // program name and nothing may follow them.
  EXPECT_TRUE(record.commandLine.ends_with(L" /install /q")) << testing::PrintToString(record.commandLine);
}

TEST_F(LaunchProgramTest, EmptyFolderMeansTheProgramsCurrentFolderAndNoParameters) {
  const std::wstring program = dir_ + L"Tools\\yumi.exe";
  InstallStandin(program);
  wchar_t current[MAX_PATH];
  // Read before the start, since this is the folder the new process must report when none is
  // given.
  GetCurrentDirectoryW(MAX_PATH, current);
  form_->LaunchProgram(program, L"", L"");
  ASSERT_TRUE(WaitForRecords(program, 1));
  const auto record = ReadRecords(program).at(0);
  EXPECT_EQ(record.folder, current);
  const size_t exe = record.commandLine.find(L"yumi.exe");
  ASSERT_NE(exe, std::wstring::npos);
  // exe + 8 steps over the eight characters of yumi.exe. A closing quotation mark and blanks may
  // follow; the first other character would be a parameter.
  EXPECT_EQ(record.commandLine.find_first_not_of(L"\" ", exe + 8), std::wstring::npos) << "no parameters";
}

TEST_F(LaunchProgramTest, TwoQuickStartsStartTwoInstances) {
  const std::wstring program = dir_ + L"Tools\\BOOTICEx64.exe";
  // The sleep keeps the first instance alive while the second starts.
  InstallStandin(program, "sleep 500\n");
  form_->LaunchProgram(program, L"", L"");
  form_->LaunchProgram(program, L"", L"");
  EXPECT_EQ(form_->StatusBar().Text(), L"Gestartet: " + program);
  EXPECT_TRUE(WaitForRecords(program, 2));
}

TEST_F(LaunchProgramTest, MissingProgramIsReportedOnTheStatusLineOnly) {
  const std::wstring program = dir_ + L"Tools\\Rufus\\rufus.exe";
  form_->LaunchProgram(program, dir_ + L"Tools\\Rufus", L"");
  EXPECT_EQ(form_->StatusBar().Text(), L"Fehler: " + program);
  EXPECT_TRUE(dialogs_.messages.empty());
}

}  // namespace
