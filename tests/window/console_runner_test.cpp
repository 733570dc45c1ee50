// The console runner with real child processes: output into the log, the progress bar,
// refusals and start failures, the wait-run and the environment the child gets.
#include <algorithm>
#include <cstdio>

#include "platform/error_report.h"
#include "window/form_fixture.h"
#include "window/standin_support.h"

namespace {

using testing_support::AfterMilliseconds;
using testing_support::FormTest;
using testing_support::InstallStandin;
using testing_support::Pump;
using testing_support::ReadRecords;

class ConsoleRunnerTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    MakeForm();
    ShowForm();
  }
  // dir_ already ends in a backslash, so "Tools\\" is appended without another one.
  std::wstring Tool(const wchar_t* name) { return dir_ + L"Tools\\" + name; }
  ui::LogView& Log() { return form_->Jobs().Log().Memo1(); }
  ui::ProgressBar& Bar() { return form_->Jobs().Log().ProgressBar1(); }
  platform::ConsoleProcess& Runner() { return form_->Jobs().JvCreateProcess1(); }

  // Records the bar after every delivery.
  void WatchBar() {
    // The handler is copied before it is replaced, and the wrapper calls it first, so the recorded
    // position is the one after the delivery took effect. The form must exist by then, and the run
    // must not have begun.
    auto original = Runner().onRead;
    Runner().onRead = [this, original](std::wstring_view text, bool newLine) {
      original(text, newLine);
      barSeen_.push_back(Bar().Position());
    };
  }
  std::vector<int> barSeen_;
};

TEST_F(ConsoleRunnerTest, OutputReachesTheLogInOrderAndMovesTheBarWhichReturnsToZero) {
  const std::wstring tool = Tool(L"mkisofs.exe");
  InstallStandin(tool,
                 "out Extracting  sources\\\\boot.wim\\n\nsleep 150\n"
                 "out  12.34% done, estimate finish Sun Dec 13 10:20:00 2026\\n\nsleep 150\n"
                 "out  5% done\\n\nsleep 150\n"
                 "out abcd\nsleep 300\nout efgh\\n\nsleep 150\n"
                 "err  57.00% done\\n\nsleep 150\n"
                 "exit 0\n");
  WatchBar();
  form_->RunWithOutput(L"\"" + tool + L"\" -o x", dir_);
  // The unfinished "abcd" stays in the log and the completed "abcdefgh" comes as a line after it.
  // A finished line is followed by an empty entry here. The line written to the error stream takes
  // its place in the same order.
  EXPECT_EQ(Log().Lines(), (std::vector<std::wstring>{L"Extracting  sources\\boot.wim", L"",
                                                       L" 12.34% done, estimate finish Sun Dec 13 10:20:00 2026", L"",
                                                       L" 5% done", L"", L"abcd", L"abcdefgh", L"", L" 57.00% done",
                                                       L""}));
  // One position per delivery, eleven like the log entries above. 12.34% puts the bar at 12; the
  // line with 5% leaves it there, as do the lines without a percentage, until 57.00% moves it to
  // 57.
  EXPECT_EQ(barSeen_, (std::vector<int>{0, 0, 12, 12, 12, 12, 12, 12, 12, 57, 57}));
  // The last delivery left the bar at 57, so the zero comes from the end of the run.
  EXPECT_EQ(Bar().Position(), 0);
  EXPECT_EQ(Runner().GetState(), platform::ConsoleProcess::State::Ready);
  EXPECT_TRUE(dialogs_.messages.empty());
}

TEST_F(ConsoleRunnerTest, BarReturnsToZeroAfterAFailingChildAndTheLogKeepsGrowing) {
  const std::wstring tool = Tool(L"7z.exe");
  // The child reports 50% and then fails with exit code 2, so the bar is caught halfway.
  InstallStandin(tool, "out  50.00%\\n\nsleep 200\nexit 2\n");
  Log().AppendLine(L"vorher");
  WatchBar();
  form_->RunWithOutput(tool, L"");
  // The first delivery must already have moved the bar, otherwise the zero checked next would
  // prove nothing.
  EXPECT_EQ(barSeen_.front(), 50);
  EXPECT_EQ(Bar().Position(), 0);
  EXPECT_EQ(Log().Lines(), (std::vector<std::wstring>{L"vorher", L" 50.00%", L""}));
}

TEST_F(ConsoleRunnerTest, FormattingOutputIsLoggedAsItsPercentOnly) {
  const std::wstring tool = Tool(L"diskpart.exe");
  InstallStandin(tool, "out DiskPart-Version\\n\nsleep 150\nout   25 Prozent bearbeitet\\n\nsleep 150\nexit 0\n");
  WatchBar();
  form_->RunWithOutput(tool + L" /s x.txt", L"");
  // Two lines of output leave one log entry: the version line is dropped, and "25 Prozent
  // bearbeitet" is rewritten as "Formatiere: 25 %".
  EXPECT_EQ(Log().Lines(), (std::vector<std::wstring>{L"Formatiere: 25 %"}));
  // The bar is searched for in the recorded positions, because it no longer has to stand at 25
  // once the run is over.
  EXPECT_NE(std::find(barSeen_.begin(), barSeen_.end(), 25), barSeen_.end());
}

TEST_F(ConsoleRunnerTest, OutputWithoutLineEndsIsCutIntoLinesOfTheLimitAndTheLogStaysInProportion) {
  constexpr size_t kOutput = 8 * 1024 * 1024;
  constexpr size_t kMax = platform::ConsoleLineAssembler::kMaxLine;
  const std::wstring tool = Tool(L"7z.exe");
  // The whole 8 MiB come without a single line end, so the lines can be cut by the length limit
  // alone.
  InstallStandin(tool, "repeat " + std::to_string(kOutput) + " x\nexit 0\n");
  form_->RunWithOutput(tool, L"");
  EXPECT_EQ(Runner().GetState(), platform::ConsoleProcess::State::Ready);
  size_t total = 0, longest = 0, full = 0;
  for (size_t i = 0; i < Log().LineCount(); ++i) {
    const size_t length = Log().Line(i).size();
    total += length;
    longest = std::max(longest, length);
    if (length == kMax) ++full;
  }
  EXPECT_EQ(longest, kMax);
  // The division gives the number of complete lines that fit into the output; a remainder would
  // make a shorter line and is not counted in full.
  EXPECT_EQ(full, kOutput / kMax) << "every character arrived once in a complete line";
  // Unfinished lines are logged too, so the log may hold more than was sent. If the growing line
  // were logged anew for each block, the total would rise with the square of the output; the bound
  // here is 16,777,216 characters for 8,388,608 sent.
  EXPECT_LE(total, 2 * kOutput);
}

TEST_F(ConsoleRunnerTest, AfterAFloodOfLinesTheScrollBarsCatchUpWithTheLog) {
  // While lines pour in, the bars are set a few times a second; when the output stops they
  // come to the last line and the widest one by themselves.
  form_->PageControl1().SetActivePageIndex(6);
  const std::wstring tool = Tool(L"7z.exe");
  InstallStandin(tool, "lines 60000 Extracting  sources\\file\nout " + std::string(300, 'w') + "\nexit 0\n");
  form_->RunWithOutput(tool, L"");
  const HWND log = Log().Handle();
  auto bar = [log](int which) {
    // GetScrollInfo needs cbSize and the mask filled in beforehand; SIF_ALL asks for range, page
    // and position together.
    SCROLLINFO info{sizeof(info), SIF_ALL};
    GetScrollInfo(log, which, &info);
    return info;
  };
  bool caughtUp = false;
  testing_support::WhenTrue(
      [&] { return bar(SB_VERT).nMax == static_cast<int>(Log().LineCount()) - 1; }, [&] { caughtUp = true; }, 5000);
  // The bars catch up after the run has returned, so messages must go on being handled here. The
  // short sleep keeps the loop from using a whole processor.
  while (!caughtUp) {
    Pump();
    Sleep(10);
  }
  const SCROLLINFO vertical = bar(SB_VERT), horizontal = bar(SB_HORZ);
  // The range counts from 0: 100 lines would give an nMax of 99.
  EXPECT_EQ(vertical.nMax, static_cast<int>(Log().LineCount()) - 1);
  EXPECT_EQ(vertical.nPos, static_cast<int>(Log().TopLine()));
  // At the end, the top line and the visible page add up to the line count: with 100 lines and a
  // page of 20, the top line is 80.
  EXPECT_EQ(Log().TopLine() + vertical.nPage, Log().LineCount()) << "the view follows the end";
  EXPECT_GT(horizontal.nMax, static_cast<int>(horizontal.nPage)) << "the 300-character line is wider than the view";
}

TEST_F(ConsoleRunnerTest, EveryBlockArrivesInOrderWhileTheWindowIsBusy) {
  const std::wstring tool = Tool(L"7z.exe");
  InstallStandin(tool, "dribble 3000 z\\n\nexit 0\n");
  auto original = Runner().onRead;
  bool first = true;
  Runner().onRead = [&](std::wstring_view text, bool newLine) {
    // Sleeping inside the handler stops the window's thread, so output piles up behind the first
    // delivery.
    if (first) Sleep(2000);  // the child writes on while the window does not take anything
    first = false;
    original(text, newLine);
  };
  form_->RunWithOutput(tool, L"");
  size_t lines = 0;
  for (size_t i = 0; i < Log().LineCount(); ++i)
    if (Log().Line(i) == L"z") ++lines;
  // Empty entries are left out of the count, so 3000 means that no block was lost and none was
  // delivered twice.
  EXPECT_EQ(lines, 3000u);
  EXPECT_EQ(Runner().GetState(), platform::ConsoleProcess::State::Ready);
  EXPECT_EQ(Bar().Position(), 0) << "the end came after the last block";
}

TEST_F(ConsoleRunnerTest, SecondRunIsRefusedWhileTheFirstGoesOn) {
  const std::wstring tool = Tool(L"7z.exe");
  InstallStandin(tool, "sleep 1500\nout erster Lauf\\n\nexit 0\n");
  bool secondTried = false;
  // The callback runs inside the first run's own wait, which keeps handling messages. After 300 ms
  // the first child is still in its 1500 ms sleep, so the second call meets a busy runner.
  AfterMilliseconds(300, [&] {
    secondTried = true;
    // The refusal must be caught here and shown as a message; an exception let out of the callback
    // would pass through the wait of the first run.
    platform::ReportErrors([&] { form_->RunWithOutput(tool + L" zweiter", L""); });
  });
  form_->RunWithOutput(tool + L" erster", L"");
  ASSERT_TRUE(secondTried);
  ASSERT_EQ(dialogs_.messages.size(), 1u);
  EXPECT_EQ(dialogs_.messages[0].kind, platform::MsgKind::Error);
  EXPECT_EQ(Log().Lines().front(), L"erster Lauf");
  const auto records = ReadRecords(tool);
  // One record means the second program was not even started, and its command line shows that it
  // was the first.
  ASSERT_EQ(records.size(), 1u);
  EXPECT_NE(records[0].commandLine.find(L"erster"), std::wstring::npos);
}

TEST_F(ConsoleRunnerTest, StartFailuresShowTheSystemsMessage) {
  // The program exists for the second case, so the working folder is the one thing that can make
  // that start fail.
  InstallStandin(Tool(L"7z.exe"));
  form_->StatusBar().SetText(L"Entpacke Dateien");
  const struct {
    const char* name;
    std::wstring command, folder;
    DWORD error;
  } cases[] = {
      {"missing program", Tool(L"fehlt.exe"), L"", ERROR_FILE_NOT_FOUND},
      {"missing working folder", Tool(L"7z.exe"), dir_ + L"gibt-es-nicht", ERROR_DIRECTORY},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dialogs_.messages.clear();
    platform::ReportErrors([&] { form_->RunWithOutput(c.command, c.folder); });
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    // The expected text is fetched from the system by error code, so the test does not depend on
    // the language of Windows.
    EXPECT_EQ(dialogs_.messages[0].text, platform::SystemErrorText(c.error));
    // A failed start has to give the runner back, or the next case would be refused as a second
    // run.
    EXPECT_EQ(Runner().GetState(), platform::ConsoleProcess::State::Ready);
  }
  EXPECT_EQ(form_->StatusBar().Text(), L"Entpacke Dateien") << "left as the handler had it";
  EXPECT_TRUE(ReadRecords(Tool(L"7z.exe")).empty());
}

TEST_F(ConsoleRunnerTest, RunAndWaitReturnsOnlyAfterTheChildEnded) {
  const std::wstring tool = Tool(L"GetWaikTools.exe");
  InstallStandin(tool, "out nicht umgeleitet\\n\nsleep 1000\nfile fertig.txt\nexit 0\n");
  form_->RunAndWait(L"\"" + tool + L"\" -win10dism", dir_ + L"Tools", true);
  // The child creates this file after its one-second sleep, just before it exits. Finding it
  // directly after the call shows that the call did wait.
  EXPECT_TRUE(testing_support::Exists(dir_ + L"Tools\\fertig.txt"));
  // The wait-run uses a process object of its own, not the one Runner() returns.
  EXPECT_EQ(form_->Jobs().CMD2().GetState(), platform::ConsoleProcess::State::Ready);
  EXPECT_EQ(Log().Text(), L"") << "the wait-run writes nothing to the log";
  const auto records = ReadRecords(tool);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].folder, dir_ + L"Tools");
}

TEST_F(ConsoleRunnerTest, EnvironmentEntriesComeOnTopOfTheProgramsOwn) {
  const std::wstring tool = Tool(L"toupper.exe");
  InstallStandin(tool);
  // The entry is given twice on purpose; the count below shows that the child gets it once.
  Runner().environment = {L"CYGWIN=nodosfilewarning", L"CYGWIN=nodosfilewarning"};
  form_->RunWithOutput(tool, dir_);
  const auto records = ReadRecords(tool);
  ASSERT_EQ(records.size(), 1u);
  const auto& env = records[0].environment;
  EXPECT_EQ(std::count(env.begin(), env.end(), L"CYGWIN=nodosfilewarning"), 1);
  for (const wchar_t* name : {L"SystemRoot", L"PATH", L"TEMP"}) {
    wchar_t value[4096] = {};
    ASSERT_GT(GetEnvironmentVariableW(name, value, 4096), 0u) << name;
    const bool found = std::any_of(env.begin(), env.end(), [&](const std::wstring& entry) {
      // Names are compared without case, values exactly. The rest of the entry has to begin with
      // the equals sign, so PATHEXT is not taken for PATH: its rest starts with "EXT".
      return _wcsnicmp(entry.c_str(), name, wcslen(name)) == 0 && entry.substr(wcslen(name)) == L"=" + std::wstring(value);
    });
    EXPECT_TRUE(found) << testing::PrintToString(std::wstring(name));
  }
  EXPECT_EQ(records[0].folder + L"\\", dir_);
}

TEST_F(ConsoleRunnerTest, ClosingTheWindowDuringAWaitEndsTheProgramAfterTheJob) {
  const std::wstring tool = Tool(L"7z.exe");
  InstallStandin(tool, "sleep 1200\nout spät\\n\nexit 0\n");
  // The handle is kept apart from the form, as it is checked again after the window has been
  // destroyed.
  HWND window = form_->Handle();
  bool shownDuringWait = false;
  std::wstring statusDuringWait;
  int pageDuringWait = -1;
  AfterMilliseconds(300, [&] {
    // SendMessageW returns once the close has been handled, so the three values read next show how
    // the form answered it while the child was still running.
    SendMessageW(window, WM_CLOSE, 0, 0);
    shownDuringWait = IsWindowVisible(window) != FALSE;
    statusDuringWait = form_->StatusBar().Text();
    pageDuringWait = form_->PageControl1().ActivePageIndex();
  });
  form_->RunWithOutput(tool, L"");
  EXPECT_TRUE(shownDuringWait) << "the window stays until the job is done";
  EXPECT_EQ(statusDuringWait, L"Das Programm wird nach dem Ende des Vorgangs beendet.");
  EXPECT_EQ(pageDuringWait, 6) << "on the log";
  ASSERT_TRUE(IsWindow(window)) << "nothing is destroyed under the running handler";
  EXPECT_EQ(Log().Lines().front(), L"spät");
  // No settings file exists yet; it appears once the delayed close is carried out below.
  EXPECT_FALSE(testing_support::Exists(SettingsPath()));

  EXPECT_TRUE(Pump()) << "once the handler is done the program ends";
  EXPECT_FALSE(IsWindow(window));
  EXPECT_TRUE(testing_support::Exists(SettingsPath()));
}

TEST_F(ConsoleRunnerTest, CancelEndsTheChildAndWhatItStartedOnlyAfterYes) {
  const std::wstring tool = Tool(L"7z.exe"), helper = Tool(L"helper.exe");
  InstallStandin(helper, "pid\nsleep 30000\nexit 0\n");
  InstallStandin(tool, "pid\nstart " + testing_support::ScriptPath(helper) + "\nout läuft\\n\nsleep 30000\nexit 0\n");
  ui::Button& cancel = form_->Jobs().Log().btnCancel();
  EXPECT_FALSE(cancel.Enabled()) << "nothing runs yet";

  // "Nein" first: the job goes on. Then "Ja".
  dialogs_.answers = {platform::MsgResult::No, platform::MsgResult::Yes};
  bool enabledDuringRun = false;
  // Once the helper runs (it wrote its process id), as slow as the machine may be.
  testing_support::WhenTrue([&] { return testing_support::Exists(helper + L".pid"); }, [&] {
    enabledDuringRun = cancel.Enabled();
    SendMessageW(cancel.Handle(), BM_CLICK, 0, 0);
    // The second click is planned from within the first callback, so it comes after the first
    // question was answered with "Nein" and the job had time to go on.
    AfterMilliseconds(500, [&] { SendMessageW(cancel.Handle(), BM_CLICK, 0, 0); });
  });
  const ULONGLONG started = GetTickCount64();
  form_->RunWithOutput(tool, L"");
  EXPECT_LT(GetTickCount64() - started, 20000u) << "ended long before its 30 seconds";
  EXPECT_TRUE(enabledDuringRun);
  ASSERT_EQ(dialogs_.messages.size(), 2u);
  EXPECT_EQ(dialogs_.messages[0].text, L"Soll der laufende Vorgang abgebrochen werden?");
  EXPECT_EQ(dialogs_.messages[0].buttons, platform::MsgButtons::YesNo);
  EXPECT_TRUE(form_->Jobs().LastRunCancelled());
  EXPECT_EQ(Log().Line(Log().LineCount() - 1), L"Vorgang abgebrochen.");
  // Both programs would sleep for 30 seconds, so finding them ended within five shows that the
  // cancel reached the whole group, not just the direct child.
  EXPECT_TRUE(testing_support::StandinEnded(tool, 5000)) << "the job's program";
  EXPECT_TRUE(testing_support::StandinEnded(helper, 5000)) << "and the program it started";
  EXPECT_FALSE(cancel.Enabled());
  EXPECT_EQ(Bar().Position(), 0);

  // The next run is not cancelled by the last one's answer.
  InstallStandin(tool, "out fertig\\n\nexit 0\n");
  EXPECT_EQ(form_->RunWithOutput(tool, L""), 0u);
  EXPECT_FALSE(form_->Jobs().LastRunCancelled());
  std::vector<std::wstring> tail;
  // The log is walked backwards, so the newest line comes first in tail. The index is compared
  // before it is lowered, so it stops at 0 without wrapping round.
  for (size_t i = Log().LineCount(); i-- > 0 && tail.size() < 2;)
    if (!Log().Line(i).empty()) tail.emplace_back(Log().Line(i));
  EXPECT_EQ(tail, (std::vector<std::wstring>{L"fertig", L"Vorgang abgebrochen."}));
}

// Waits, without handling messages, until the stand-in has written its process id.
bool PidWritten(const std::wstring& tool) {
  // Checks every 20 ms for up to 30 seconds. Plain sleeping is what the callers need: a message
  // loop here could let the run's end be handled too early.
  for (int waited = 0; waited < 30000; waited += 20) {
    if (testing_support::Exists(tool + L".pid")) return true;
    Sleep(20);
  }
  return false;
}

TEST_F(ConsoleRunnerTest, ARunEndsWithItsProgramWhileAHelperStillHoldsThePipe) {
  const std::wstring tool = Tool(L"7z.exe"), helper = Tool(L"helper.exe");
  // The helper inherits the output pipe and keeps it open for 30 seconds. A run that waited for
  // the end of the pipe would last as long.
  InstallStandin(helper, "pid\nsleep 30000\nout vom Helfer\\n\nexit 0\n");
  InstallStandin(tool, "start " + testing_support::ScriptPath(helper) + "\nout fertig\\n\nexit 3\n");
  const ULONGLONG started = GetTickCount64();
  EXPECT_EQ(form_->RunWithOutput(tool, L""), 3u);
  const ULONGLONG took = GetTickCount64() - started;
  // The run may be over before the helper has got going, so its process id is awaited before its
  // state is asked for.
  ASSERT_TRUE(PidWritten(helper));
  // With a wait of 0 this asks for the state at this moment.
  EXPECT_FALSE(testing_support::StandinEnded(helper, 0)) << "the run ended while the helper holds the pipe";
  EXPECT_EQ(Log().Lines(), (std::vector<std::wstring>{L"fertig", L""})) << "the program's last output came first";
  EXPECT_FALSE(form_->Jobs().LastRunCancelled());
  EXPECT_EQ(Runner().GetState(), platform::ConsoleProcess::State::Ready);
  std::printf("[ figure ] the run ended %llu ms after its start\n", took);
}

TEST_F(ConsoleRunnerTest, AbbrechenAfterTheProgramHasEndedIsNoCancel) {
  const std::wstring tool = Tool(L"7z.exe"), helper = Tool(L"helper.exe");
  InstallStandin(helper, "pid\nsleep 30000\nexit 0\n");
  InstallStandin(tool, "pid\nstart " + testing_support::ScriptPath(helper) + "\nout fertig\\n\nexit 0\n");
  ui::Button& cancel = form_->Jobs().Log().btnCancel();
  dialogs_.answers = {platform::MsgResult::Yes};
  bool clicked = false;
  // Inside the run's wait: the program ends while its end is not yet handled, then the click.
  AfterMilliseconds(1, [&] {
    if (!PidWritten(tool) || !testing_support::StandinEnded(tool, 30000)) return;
    clicked = true;
    SendMessageW(cancel.Handle(), BM_CLICK, 0, 0);
  });
  form_->RunWithOutput(tool, L"");
  ASSERT_TRUE(clicked);
  EXPECT_FALSE(form_->Jobs().LastRunCancelled());
  for (const std::wstring& line : Log().Lines()) EXPECT_NE(line, L"Vorgang abgebrochen.");
  ASSERT_TRUE(PidWritten(helper));
  // A late "Ja" must not end the helper either, although it belongs to the same job.
  EXPECT_FALSE(testing_support::StandinEnded(helper, 0)) << "the helper stays in the job, as it would without a click";
}

}  // namespace
