// Page "2a. ISO-Datei" with stand-in toupper and mkisofs.
#include "media/media_commands.h"
#include "platform/error_report.h"
#include "platform/shell.h"
#include "window/media_fixture.h"

namespace {

using testing_support::Exists;
using testing_support::InstallStandin;
using testing_support::MediaTest;
using testing_support::ReadFileBytes;
using testing_support::ReadRecords;
using testing_support::WriteFileBytes;

class IsoBuildTest : public MediaTest {
 protected:
  // The base class runs first because the paths here are built on dir_, which already ends in a
  // backslash. Win10 serves source choice 3 and Files serves choice 2. The ISO folder is only
  // named, not made, so a test that puts a file there before the first build has to create it.
  // Choice 2 for ei.cfg leaves that file alone and so needs no template in Tools.
  void SetUp() override {
    MediaTest::SetUp();
    source_ = dir_ + L"Win10";
    isoFolder_ = dir_ + L"ISO";
    MakeInstallationFiles(source_);
    MakeInstallationFiles(dir_ + L"Files");
    InstallStandin(Tool(L"toupper.exe"), "out toupper\\n\nexit 0\n");
    InstallStandin(Tool(L"mkisofs.exe"), MkisofsWriting("bios-uefi.iso"));
    ChooseSource(3);
    SetText(L"edtFileFolder", source_);
    SetText(L"edtTargetDirISO", isoFolder_);
    Choose(2);
  }
  void Choose(int item) { Get<ui::RadioGroup>(L"RadioGroup1").SetItemIndex(item); }
  // A stand-in mkisofs that writes one of the boot images made for the tests as Windows.iso.
  static std::string MkisofsWriting(const char* image) {
    // The doubled backslash keeps \n as two characters for the script's out command, while the
    // single one ends the script line. The copy target has no folder, so the image lands wherever
    // the tool was started, which is the ISO folder.
    return std::string("out  50.00% done\\n\ncopyfile ") + MEDIFORGE_ISO_IMAGES + image + "|Windows.iso\nexit 0\n";
  }
  std::wstring source_, isoFolder_;
};

TEST_F(IsoBuildTest, FolderSourceBuildsWithOptionStringAInTheIsoFolder) {
  // Has to come before the click: the moments read further down are collected while the build
  // runs.
  WatchRunner();
  Click(L"btnISO");
  const auto toupper = ReadRecords(Tool(L"toupper.exe"));
  const auto mkisofs = ReadRecords(Tool(L"mkisofs.exe"));
  ASSERT_EQ(toupper.size(), 1u);
  ASSERT_EQ(mkisofs.size(), 1u);
  EXPECT_EQ(toupper[0].commandLine, dir_ + L"Tools\\toupper.exe -i -l -v -r \"" + source_ + L"\\*\"");
  // The expected text puts no blank around the option string, so any separator has to be part of
  // the constant itself.
  EXPECT_EQ(mkisofs[0].commandLine, dir_ + L"Tools\\mkisofs.exe" + media::kOptionStringA + L"\"" + isoFolder_ +
                                        L"\\Windows.iso\" \"" + source_ + L"\"");
  EXPECT_EQ(toupper[0].folder, isoFolder_);
  EXPECT_EQ(mkisofs[0].folder, isoFolder_);
  // A count of exactly one fails both when the entry is missing and when toupper's run and
  // mkisofs's run each add their own.
  for (const auto& record : {toupper[0], mkisofs[0]})
    EXPECT_EQ(std::count(record.environment.begin(), record.environment.end(), L"CYGWIN=nodosfilewarning"), 1);
  ASSERT_FALSE(moments_.empty());
  EXPECT_EQ(moments_.front().status, L"Erstelle ISO. Bitte warten...");
  // During the run the page with the log is on show; the check of page 1 below proves that the
  // build switches back afterwards.
  EXPECT_EQ(moments_.front().page, 6);
  EXPECT_EQ(Status(), L"ISO fertig.");
  EXPECT_EQ(form_->PageControl1().ActivePageIndex(), 1);
  EXPECT_TRUE(dialogs_.messages.empty());
}

TEST_F(IsoBuildTest, CopiedFilesBuildWithOptionStringBAndEveryBuildAddsTheEntryAgain) {
  ChooseSource(2);
  Click(L"btnISO");
  Click(L"btnISO");
  const auto mkisofs = ReadRecords(Tool(L"mkisofs.exe"));
  ASSERT_EQ(mkisofs.size(), 2u);
  EXPECT_EQ(mkisofs[1].commandLine, dir_ + L"Tools\\mkisofs.exe" + media::kOptionStringB + L"\"" + isoFolder_ +
                                        L"\\Windows.iso\" \"" + dir_ + L"Files\"");
  // Entries pile up on the shared process component, one for each build and not one for each tool:
  // two builds with two tools give two entries, not four.
  EXPECT_EQ(form_->Jobs().JvCreateProcess1().environment,
            (std::vector<std::wstring>{L"CYGWIN=nodosfilewarning", L"CYGWIN=nodosfilewarning"}));
  EXPECT_EQ(Status(), L"ISO fertig.");
}

// The steps share one ei.cfg and build on each other: left alone, overwritten, deleted, then
// already gone. Changing their order would take away the file that the next step starts from.
TEST_F(IsoBuildTest, EiCfgChoiceIsAppliedBeforeTheBuild) {
  const std::wstring medium = source_ + L"\\sources\\ei.cfg";
  WriteFileBytes(dir_ + L"Tools\\ei.cfg", "[EditionID]\r\nProfessional\r\n");

  WriteFileBytes(medium, "alt");
  Choose(2);
  Click(L"btnISO");
  EXPECT_EQ(ReadFileBytes(medium), "alt") << "Ei.cfg nicht ändern";

  Choose(0);
  Click(L"btnISO");
  EXPECT_EQ(ReadFileBytes(medium), "[EditionID]\r\nProfessional\r\n") << "copied over the old one";

  Choose(1);
  Click(L"btnISO");
  EXPECT_FALSE(Exists(medium)) << "moved to the recycle bin";
  Click(L"btnISO");
  EXPECT_EQ(Status(), L"ISO fertig.") << "nothing to delete is no failure";
  EXPECT_TRUE(dialogs_.messages.empty());
  // One build with choice 2, one with choice 0 and two with choice 1 make four, so the missing
  // file did not stop the last one either.
  EXPECT_EQ(ReadRecords(Tool(L"mkisofs.exe")).size(), 4u);
}

TEST_F(IsoBuildTest, ChecksStopTheBuildInTheirOrder) {
  // No installation files.
  SetText(L"edtFileFolder", dir_ + L"leer");
  // The folder "leer" is never created, so the search for installation files finds nothing.
  Click(L"btnISO");
  // No template for the copy choice.
  SetText(L"edtFileFolder", source_);
  Choose(0);
  Click(L"btnISO");
  ASSERT_EQ(dialogs_.messages.size(), 2u);
  EXPECT_EQ(dialogs_.messages[0].text, L"Fehler: Windows-Installationsdateien in " + dir_ +
                                           L"leer nicht gefunden.\rBitte erst entpacken oder Quell-Ordner angeben.");
  EXPECT_EQ(dialogs_.messages[1].text, L"Fehler: ei.cfg im Verzeichnis \"Tools\" nicht gefunden. Bitte erstellen.");
  EXPECT_EQ(dialogs_.messages[1].kind, platform::MsgKind::Error);
  // Both refusals came before the first tool, and the empty status below shows that the waiting
  // text is not set until the checks have passed.
  EXPECT_TRUE(ReadRecords(Tool(L"toupper.exe")).empty());
  EXPECT_EQ(Status(), L"");

  // Without mkisofs the template has been copied all the same.
  dialogs_.messages.clear();
  WriteFileBytes(dir_ + L"Tools\\ei.cfg", "[VL]\r\n1\r\n");
  DeleteFileW(Tool(L"mkisofs.exe").c_str());
  Click(L"btnISO");
  ASSERT_EQ(dialogs_.messages.size(), 1u);
  EXPECT_EQ(dialogs_.messages[0].text, L"Fehler: mkisofs.exe in " + dir_ + L"Tools nicht gefunden.");
  // Fixes the order of the steps: the template is copied first, then mkisofs is looked for, and
  // only after that would toupper start. A refused build can therefore already have changed
  // ei.cfg.
  EXPECT_EQ(ReadFileBytes(source_ + L"\\sources\\ei.cfg"), "[VL]\r\n1\r\n");
  EXPECT_TRUE(ReadRecords(Tool(L"toupper.exe")).empty());
}

TEST_F(IsoBuildTest, MissingIsoFolderIsMadeWithItsParentsOrRefused) {
  const std::wstring nested = dir_ + L"neu\\tiefer\\ISO";
  SetText(L"edtTargetDirISO", nested);
  Click(L"btnISO");
  EXPECT_TRUE(testing_support::IsFolder(nested));
  const auto mkisofs = ReadRecords(Tool(L"mkisofs.exe"));
  ASSERT_EQ(mkisofs.size(), 1u);
  EXPECT_EQ(mkisofs[0].folder, nested) << "the tools ran in the new folder";
  EXPECT_EQ(Status(), L"ISO fertig.");
  EXPECT_TRUE(dialogs_.messages.empty());

  // Below a file no folder can be made: nothing runs.
  WriteFileBytes(dir_ + L"datei", "x");
  // The records of the first build must go, or the checks for empty records below would find them.
  DeleteFileW((Tool(L"mkisofs.exe") + L".record").c_str());
  DeleteFileW((Tool(L"toupper.exe") + L".record").c_str());
  // "datei" is a file, so it cannot be the parent of a folder.
  SetText(L"edtTargetDirISO", dir_ + L"datei\\ISO");
  Click(L"btnISO");
  EXPECT_EQ(MessageTexts(), std::vector<std::wstring>{L"Fehler: Der ISO-Ordner kann nicht angelegt werden."});
  EXPECT_TRUE(ReadRecords(Tool(L"toupper.exe")).empty());
  EXPECT_TRUE(ReadRecords(Tool(L"mkisofs.exe")).empty());
  EXPECT_EQ(Status(), L"ISO fertig.") << "unchanged since the first build";
}

TEST_F(IsoBuildTest, FailedBuildsAreNotReportedAsFinished) {
  // mkisofs ends with an error.
  InstallStandin(Tool(L"mkisofs.exe"), "out mkisofs: Permission denied\\n\nexit 1\n");
  Click(L"btnISO");
  EXPECT_EQ(Status(), L"Fehler: ISO-Datei wurde nicht erstellt. Details im Log.");
  EXPECT_EQ(form_->PageControl1().ActivePageIndex(), 1);

  // mkisofs ends well but leaves only an image of an earlier build.
  WriteFileBytes(isoFolder_ + L"\\Windows.iso", "old");
  // The right to write attributes is all that setting the file time needs; the content is not
  // touched.
  HANDLE file = CreateFileW((isoFolder_ + L"\\Windows.iso").c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  // FILETIME holds the time in two 32-bit halves. Joining them in one 64-bit number lets the
  // subtraction borrow across the halves.
  ULARGE_INTEGER time{};
  time.LowPart = now.dwLowDateTime;
  time.HighPart = now.dwHighDateTime;
  // The unit is 100 nanoseconds: 36,000,000,000 of them are 3,600 seconds.
  time.QuadPart -= 36000000000ull;  // an hour ago
  const FILETIME hourAgo{time.LowPart, time.HighPart};
  // Only the last write time moves back; the null pointers leave the creation and access times as
  // they are.
  SetFileTime(file, nullptr, nullptr, &hourAgo);
  CloseHandle(file);
  InstallStandin(Tool(L"mkisofs.exe"), "exit 0\n");
  Click(L"btnISO");
  // Exit code 0 and an existing Windows.iso are not enough: the image has to come from this build.
  EXPECT_EQ(Status(), L"Fehler: ISO-Datei wurde nicht erstellt. Details im Log.");

  // mkisofs cannot be started (it is there but no program): the runner's error, then the end step.
  WriteFileBytes(Tool(L"mkisofs.exe"), "not a program");
  Click(L"btnISO");
  // The messages are not cleared in this test, so a total of one also proves that the two failures
  // before raised no dialog and only changed the status.
  ASSERT_EQ(dialogs_.messages.size(), 1u);
  EXPECT_EQ(Status(), L"Fehler: ISO-Datei wurde nicht erstellt. Details im Log.");
  EXPECT_EQ(form_->PageControl1().ActivePageIndex(), 1);
}

// Unlike mkisofs, toupper may be missing: the build goes on with a hint in the log and no dialog.
TEST_F(IsoBuildTest, WithoutToupperTheNamesStayAndTheWriterRuns) {
  DeleteFileW(Tool(L"toupper.exe").c_str());
  ui::LogView& log = form_->Jobs().Log().Memo1();
  Click(L"btnISO");
  EXPECT_TRUE(dialogs_.messages.empty());
  ASSERT_GE(log.LineCount(), 1u);
  EXPECT_EQ(log.Line(0), L"Hinweis: Tools\\toupper.exe fehlt; die Dateinamen bleiben unverändert.");
  const auto mkisofs = ReadRecords(Tool(L"mkisofs.exe"));
  ASSERT_EQ(mkisofs.size(), 1u);
  // The writer's run brings the environment entry that toupper's run would have brought.
  EXPECT_EQ(std::count(mkisofs[0].environment.begin(), mkisofs[0].environment.end(), L"CYGWIN=nodosfilewarning"), 1);
  EXPECT_EQ(Status(), L"ISO fertig.");
}

TEST_F(IsoBuildTest, TheNewImageIsCheckedForBiosAndUefi) {
  // The lines are the ones expected at the end of the log. A text that ends in a blank is only the
  // beginning of its line, because a sector number follows.
  const struct {
    const char* image;
    std::vector<std::wstring> lines;
    const wchar_t* status;
  } cases[] = {
      {"bios-uefi.iso", {L"Prüfung: Windows.iso startet mit BIOS und UEFI."}, L"ISO fertig."},
      {"bios.iso",
       {L"Prüfung: Kein Boot-Eintrag für UEFI."},
       L"Fehler: Windows.iso ist nicht startfähig. Details im Log."},
      {"uefi.iso",
       {L"Prüfung: Kein Boot-Eintrag für BIOS."},
       L"Fehler: Windows.iso ist nicht startfähig. Details im Log."},
      {"plain.iso", {L"Prüfung: Kein Boot-Katalog."}, L"Fehler: Windows.iso ist nicht startfähig. Details im Log."},
      // Entries that point where they must not; each is named with its place (the figures are
      // checked where the images are read directly).
      {"cut-after-catalog.iso",
       {L"Prüfung: Der Boot-Eintrag für BIOS zeigt auf Sektor ", L"Prüfung: Der Boot-Eintrag für UEFI zeigt auf Sektor "},
       L"Fehler: Windows.iso ist nicht startfähig. Details im Log."},
      {"uefi-no-boot-sector.iso", {L"Prüfung: Der Boot-Eintrag für UEFI zeigt auf Sektor "},
       L"Fehler: Windows.iso ist nicht startfähig. Details im Log."},
  };
  ui::LogView& log = form_->Jobs().Log().Memo1();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.image);
    InstallStandin(Tool(L"mkisofs.exe"), MkisofsWriting(c.image));
    // Emptied for each image, so that lines from the case before cannot satisfy this one.
    log.SetText(L"");
    Click(L"btnISO");
    EXPECT_EQ(Status(), c.status);
    // Also protects the index below: with fewer lines than expected the unsigned subtraction would
    // wrap around.
    ASSERT_GE(log.LineCount(), c.lines.size());
    for (size_t i = 0; i < c.lines.size(); ++i) {
      const std::wstring line(log.Line(log.LineCount() - c.lines.size() + i));
      if (c.lines[i].back() == L' ') EXPECT_EQ(line.substr(0, c.lines[i].size()), c.lines[i]);  // what follows: the place
      else EXPECT_EQ(line, c.lines[i]);
    }
  }
}

TEST_F(IsoBuildTest, AnInstallWimTooLargeForFat32IsPointedOut) {
  const std::wstring wim = source_ + L"\\sources\\install.wim";
  HANDLE file = CreateFileW(wim.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  LARGE_INTEGER size{};
  // The ll suffix makes the product 64 bits wide; it would overflow an int. The result is
  // 4,294,967,296 bytes, against a FAT32 limit of 4,294,967,295.
  size.QuadPart = 4ll * 1024 * 1024 * 1024;  // one byte more than FAT32 takes
  // Moving the end of the file gives it its size without writing 4 GB of data.
  ASSERT_TRUE(SetFilePointerEx(file, size, nullptr, FILE_BEGIN) && SetEndOfFile(file));
  // The file was opened without sharing, so the build could not open it while this handle is held.
  CloseHandle(file);
  Click(L"btnISO");
  // The size is only a hint: the build still counts as finished.
  EXPECT_EQ(Status(), L"ISO fertig.");
  ui::LogView& log = form_->Jobs().Log().Memo1();
  EXPECT_EQ(log.Line(log.LineCount() - 1),
            L"Hinweis: sources\\install.wim ist größer als 4 GB. Für einen FAT32-USB-Stick muss sie geteilt werden.");
  // Only EXPECT checks stand between the closed file and this line, so the large file is removed
  // even when one of them fails.
  DeleteFileW(wim.c_str());
}

TEST_F(IsoBuildTest, CancelStopsTheBuildAndLeavesNoHalfImage) {
  ui::Button& cancel = form_->Jobs().Log().btnCancel();
  // Cancelled once the tool has got as far as the condition says.
  auto cancelWhen = [this, &cancel](std::function<bool()> condition) {
    dialogs_.answers = {platform::MsgResult::Yes};
    testing_support::WhenTrue(std::move(condition), [&cancel] { SendMessageW(cancel.Handle(), BM_CLICK, 0, 0); });
  };
  // toupper cancelled: mkisofs does not start and an image of an earlier build stays.
  CreateDirectoryW(isoFolder_.c_str(), nullptr);
  WriteFileBytes(isoFolder_ + L"\\Windows.iso", "earlier build");
  // The 30 seconds of sleep keep the tool running long enough to be cancelled.
  InstallStandin(Tool(L"toupper.exe"), "sleep 30000\nexit 0\n");
  cancelWhen([this] { return !ReadRecords(Tool(L"toupper.exe")).empty(); });
  Click(L"btnISO");
  EXPECT_EQ(Status(), L"ISO-Erstellung abgebrochen.");
  EXPECT_TRUE(ReadRecords(Tool(L"mkisofs.exe")).empty());
  EXPECT_EQ(ReadFileBytes(isoFolder_ + L"\\Windows.iso"), "earlier build");

  // mkisofs cancelled after it began to write: the image it wrote is deleted.
  InstallStandin(Tool(L"toupper.exe"), "exit 0\n");
  // Copying comes before sleeping, so the cancel finds Windows.iso itself already overwritten.
  InstallStandin(Tool(L"mkisofs.exe"),
                 std::string("copyfile ") + MEDIFORGE_ISO_IMAGES + "bios-uefi.iso|Windows.iso\nsleep 30000\nexit 0\n");
  // The file left from the step before has only 13 bytes, so the size tells the new image from the
  // old one.
  cancelWhen([this] { return ReadFileBytes(isoFolder_ + L"\\Windows.iso").size() > 400000; });
  Click(L"btnISO");
  EXPECT_EQ(Status(), L"ISO-Erstellung abgebrochen.");
  EXPECT_FALSE(Exists(isoFolder_ + L"\\Windows.iso"));
  EXPECT_EQ(form_->PageControl1().ActivePageIndex(), 1);

  // The shipped writer writes beside the image until its last byte: ended there, its
  // temporary file goes and the image of an earlier build stays.
  WriteFileBytes(isoFolder_ + L"\\Windows.iso", "earlier build");
  InstallStandin(Tool(L"mkisofs.exe"), std::string("copyfile ") + MEDIFORGE_ISO_IMAGES +
                                           "bios-uefi.iso|Windows.iso.tmp\nsleep 30000\nexit 0\n");
  cancelWhen([this] { return ReadFileBytes(isoFolder_ + L"\\Windows.iso.tmp").size() > 400000; });
  Click(L"btnISO");
  EXPECT_EQ(Status(), L"ISO-Erstellung abgebrochen.");
  EXPECT_FALSE(Exists(isoFolder_ + L"\\Windows.iso.tmp"));
  // The earlier image survives here because this run wrote only to the .tmp file; in the step
  // before, the tool had written over Windows.iso itself.
  EXPECT_EQ(ReadFileBytes(isoFolder_ + L"\\Windows.iso"), "earlier build");
}

// The command lines put the paths between quotation marks. One inside a path would end it early:
// the first case would become "...\Win10" -o "C:\" and hand the tool extra arguments. In each case
// the other path is valid, so the refusal comes from the one with the mark.
TEST_F(IsoBuildTest, QuotationMarksInPathsAreRefusedBeforeAnythingRuns) {
  const struct {
    const char* name;
    std::wstring folderSource, isoFolder;
  } cases[] = {
      {"folder source", source_ + L"\" -o \"C:\\", isoFolder_},
      {"ISO folder", source_, isoFolder_ + L"\" \"C:\\"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dialogs_.messages.clear();
    SetText(L"edtFileFolder", c.folderSource);
    SetText(L"edtTargetDirISO", c.isoFolder);
    Click(L"btnISO");
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_EQ(dialogs_.messages[0].text, L"Fehler: Zielordner nicht angegeben oder ungültig.");
  }
  EXPECT_TRUE(ReadRecords(Tool(L"toupper.exe")).empty());
  EXPECT_TRUE(ReadRecords(Tool(L"mkisofs.exe")).empty());
}

TEST_F(IsoBuildTest, ExplorerShowsTheIsoFolder) {
  std::vector<platform::ShellOpenCall> calls;
  // The recorder takes the place of the real call, and it writes into a local vector by reference.
  platform::SetShellOpenRecorder([&calls](const platform::ShellOpenCall& call) { calls.push_back(call); });
  Click(L"btnOpenInExpl");
  SetText(L"edtTargetDirISO", L"");
  Click(L"btnOpenInExpl");
  // Removed before the ASSERT, which may leave the test early; otherwise the recorder would
  // outlive the vector it fills.
  platform::SetShellOpenRecorder(nullptr);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].owner, form_->Handle());
  EXPECT_EQ(calls[0].verb, L"open");
  EXPECT_EQ(calls[0].file, L"explorer.exe");
  EXPECT_EQ(calls[0].parameters, L"/e,/ select,\"" + isoFolder_ + L"\"");
  EXPECT_EQ(calls[0].folder, L"");
  EXPECT_EQ(calls[0].show, SW_SHOWNORMAL);
  // An empty field is not refused: Explorer is still called, with an empty pair of quotation
  // marks.
  EXPECT_EQ(calls[1].parameters, L"/e,/ select,\"\"");
}

// Folders typed relative to the program's current folder mean the same folders for the
// checks, for the tools (which run in the ISO folder) and for the image check.
TEST_F(IsoBuildTest, RelativeFoldersAreMadeFullOnceForChecksAndCommandLines) {
  wchar_t before[MAX_PATH] = {};
  GetCurrentDirectoryW(MAX_PATH, before);
  ASSERT_TRUE(SetCurrentDirectoryW(dir_.c_str()));
  SetText(L"edtFileFolder", L"Win10");
  SetText(L"edtTargetDirISO", L"Abbild\\neu");
  Click(L"btnISO");
  // The current folder belongs to the whole process, so it is put back before any check can end
  // the test.
  SetCurrentDirectoryW(before);
  EXPECT_EQ(Status(), L"ISO fertig.");
  const auto toupper = ReadRecords(Tool(L"toupper.exe"));
  const auto mkisofs = ReadRecords(Tool(L"mkisofs.exe"));
  ASSERT_EQ(toupper.size(), 1u);
  ASSERT_EQ(mkisofs.size(), 1u);
  EXPECT_EQ(toupper[0].commandLine, dir_ + L"Tools\\toupper.exe -i -l -v -r \"" + source_ + L"\\*\"");
  // The tools start in the ISO folder. Passed on as typed, Abbild\neu would be looked up below
  // itself, as Abbild\neu\Abbild\neu, so the command line needs the full path.
  EXPECT_EQ(mkisofs[0].commandLine, dir_ + L"Tools\\mkisofs.exe" + media::kOptionStringA + L"\"" + dir_ +
                                        L"Abbild\\neu\\Windows.iso\" \"" + source_ + L"\"");
  EXPECT_EQ(mkisofs[0].folder, dir_ + L"Abbild\\neu");
  EXPECT_TRUE(Exists(dir_ + L"Abbild\\neu\\Windows.iso"));
  EXPECT_EQ(Get<ui::Control>(L"edtFileFolder").Text(), L"Win10") << "the fields keep their text";
  EXPECT_EQ(Get<ui::Control>(L"edtTargetDirISO").Text(), L"Abbild\\neu");
}

}  // namespace
