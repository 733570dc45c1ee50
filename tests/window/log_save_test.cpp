// "Log speichern…" on the log page: the file's bytes, a write that fails, and a save while a
// job still runs.
#include <regex>

#include "exec/log_file.h"
#include "platform/error_report.h"
#include "window/form_fixture.h"
#include "window/standin_support.h"

namespace {

using testing_support::Exists;
using testing_support::FormTest;
using testing_support::InstallStandin;
using testing_support::ReadFileBytes;
using testing_support::WhenTrue;
using testing_support::WriteFileBytes;

// Clicks the real save button of a shown form and compares the resulting file byte by byte. Each
// test queues the answer of the file dialog in dialogs_.files and later reads the requests and
// messages that dialogs_ collected. The last test saves from inside a running job, the others with
// the log at rest.
class LogSaveTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    MakeForm();
    ShowForm();
  }
  ui::LogView& Log() { return form_->Jobs().Log().Memo1(); }
  // SendMessageW returns after the click was handled, so the dialog's answer must be queued before
  // this call and results can be checked right after it.
  void ClickSave() { SendMessageW(Get<ui::Button>(L"btnSaveLog").Handle(), BM_CLICK, 0, 0); }
};

TEST_F(LogSaveTest, TheLogIsSavedAsUtf8WithAByteOrderMarkAndCrLf) {
  Log().AppendLine(L"Grüße aus dem Log: ÄÖÜ ß");
  Log().AppendLine(L"");
  Log().AppendLine(L" 12.34% done");
  dialogs_.files.push_back(dir_ + L"mein Log.txt");
  ClickSave();
  // The literals are split because a hex escape swallows every hex digit that follows: "\x9Fe"
  // would be read as one number. The empty log line appears as two line ends in a row.
  EXPECT_EQ(ReadFileBytes(dir_ + L"mein Log.txt"),
            "\xEF\xBB\xBFGr\xC3\xBC\xC3\x9F" "e aus dem Log: \xC3\x84\xC3\x96\xC3\x9C \xC3\x9F\r\n\r\n 12.34% done\r\n");
  ASSERT_EQ(dialogs_.fileRequests.size(), 1u);
  const platform::FileDialogRequest& request = dialogs_.fileRequests[0];
  EXPECT_EQ(request.filter, L"Textdatei (*.txt)|*.txt");
  EXPECT_TRUE(std::regex_match(request.initialPath,
                               std::wregex(std::regex_replace(dir_, std::wregex(LR"([\\.^$|()\[\]{}*+?])"), L"\\$&") +
                                           LR"(zhfWinMediforge-Log-\d{4}-\d\d-\d\d-\d{4}\.txt)")))
      << request.initialPath;
  EXPECT_TRUE(dialogs_.messages.empty());

  // Cancelled: nothing is written.
  dialogs_.files.push_back(std::nullopt);
  ClickSave();
  EXPECT_TRUE(dialogs_.messages.empty());
}

TEST_F(LogSaveTest, AFailedWriteIsReportedAndLeavesNoHalfFile) {
  Log().AppendLine(L"neu");
  const std::wstring target = dir_ + L"alt.txt";
  WriteFileBytes(target, "altes Log");
  SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_READONLY);
  dialogs_.files.push_back(target);
  ClickSave();
  // Reset before the first ASSERT that could leave the test, as Windows refuses to delete a
  // read-only file.
  SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);
  ASSERT_EQ(dialogs_.messages.size(), 1u);
  EXPECT_EQ(dialogs_.messages[0].text,
            L"Fehler: Das Log konnte nicht gespeichert werden.\r" + platform::SystemErrorText(ERROR_ACCESS_DENIED));
  EXPECT_EQ(dialogs_.messages[0].kind, platform::MsgKind::Error);
  EXPECT_EQ(ReadFileBytes(target), "altes Log");
  WIN32_FIND_DATAW found{};
  // The pattern finds the target and any longer name that starts with it, such as alt.txt.tmp, so
  // each hit has to be the target itself.
  HANDLE search = FindFirstFileW((dir_ + L"alt.txt*").c_str(), &found);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  do EXPECT_STREQ(found.cFileName, L"alt.txt") << "a temporary file stayed behind";
  while (FindNextFileW(search, &found));
  FindClose(search);

  // A folder that does not exist.
  dialogs_.files.push_back(dir_ + L"fehlt\\log.txt");
  ClickSave();
  ASSERT_EQ(dialogs_.messages.size(), 2u);
  EXPECT_EQ(dialogs_.messages[1].text,
            L"Fehler: Das Log konnte nicht gespeichert werden.\r" + platform::SystemErrorText(ERROR_PATH_NOT_FOUND));
}

TEST_F(LogSaveTest, ASaveWhileAJobRunsWritesWhatIsThereSoFar) {
  const std::wstring tool = dir_ + L"Tools\\7z.exe";
  InstallStandin(tool, "out erste Zeile\\n\nsleep 3000\nout spaeter\\n\nexit 0\n");
  const std::wstring target = dir_ + L"während.txt";
  dialogs_.files.push_back(target);
  bool saved = false;
  // Registered before the job starts, because RunWithOutput returns only after the job's last
  // output. The line count is tested first so that Line(0) is not read from an empty log.
  WhenTrue([this] { return Log().LineCount() > 0 && Log().Line(0) == L"erste Zeile"; },
           [this, &saved] {
             ClickSave();
             saved = true;
           });
  form_->RunWithOutput(L"\"" + tool + L"\"", dir_);
  ASSERT_TRUE(saved);
  EXPECT_EQ(ReadFileBytes(target), "\xEF\xBB\xBF" "erste Zeile\r\n\r\n");
  // One more line follows the last text, hence the second line from the end.
  EXPECT_EQ(Log().Line(Log().LineCount() - 2), L"spaeter");
}

}  // namespace
