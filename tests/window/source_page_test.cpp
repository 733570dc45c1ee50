// Page "1. Vorbereitungen" with stand-in 7-Zip and a CD drive of the test prefix.
#include <functional>

#include "media/delete_guard.h"
#include "media/media_commands.h"
#include "window/linux_tools.h"
#include "window/media_fixture.h"

namespace {

using testing_support::Exists;
using testing_support::InstallStandin;
using testing_support::MediaTest;
using testing_support::ReadFileBytes;
using testing_support::ReadRecords;
using testing_support::WriteFileBytes;

// The tests drive the source page through its own controls against a scripted 7z.exe or a CD
// drive. A typical test installs the script, fills the fields, queues dialog answers in
// dialogs_.answers and clicks btnStart. It then compares the status text, the recorded messages
// and the command line that the script recorded. Click comes back once the job has ended, so
// whatever must happen during a job is registered beforehand with WhenTrue. Scripts that wait for
// a "go" file let such a callback look at the running job and then release it.
class SourcePageTest : public MediaTest {
 protected:
  void SetUp() override {
    MediaTest::SetUp();
    // dir_ ends with a backslash, so names are appended directly, and tests that need the bare
    // program folder cut off the last character.
    iso_ = dir_ + L"win10.iso";
    WriteFileBytes(iso_, "iso image");
    // The folder itself is not created here. Tests that need it to exist beforehand make it,
    // because its presence changes what a click on btnStart does.
    target_ = dir_ + L"Files";
  }
  // Only the ISO field is filled. The target field keeps what the form put there, and the command
  // line expected in the first test shows that this is target_.
  void UseIso() {
    ChooseSource(2);
    SetText(L"edtISOFolder", iso_);
  }
  std::wstring iso_, target_;
};

TEST_F(SourcePageTest, IsoSourceIsUnpackedWithSevenZipIntoTheLog) {
  // Backslashes are halved twice: four in this source are two in the script and one in the output,
  // as the log line expected below shows. The pauses keep the job alive long enough to be observed
  // between its outputs.
  InstallStandin(Tool(L"7z.exe"),
                 "out Extracting  sources\\\\boot.wim\\n\nsleep 150\nout  42.0% ok\\n\nsleep 150\n"
                 "file Files\\\\sources\\\\boot.wim\nexit 0\n");
  ASSERT_TRUE(CreateDirectoryW((target_ + L"\\sources").c_str(), nullptr) || true);
  RemoveDirectoryW((target_ + L"\\sources").c_str());
  UseIso();
  // Must come before the click, since moments_ is read afterwards for the status and page seen
  // while the job was running.
  WatchRunner();
  Click(L"btnStart");

  const auto records = ReadRecords(Tool(L"7z.exe"));
  ASSERT_EQ(records.size(), 1u);
  // The switch -o takes its folder without a space, so the quotation marks open after the switch.
  // With -y 7-Zip asks nothing, which matters because nobody could answer it here.
  EXPECT_EQ(records[0].commandLine,
            dir_ + L"Tools\\7z.exe x -y \"" + iso_ + L"\" -o\"" + target_ + L"\"");
  ASSERT_FALSE(moments_.empty());
  EXPECT_EQ(moments_.front().status, L"Entpacke Dateien. Bitte warten...");
  EXPECT_EQ(moments_.front().page, 6) << "the log is shown while unpacking";
  EXPECT_EQ(form_->Jobs().Log().Memo1().Line(0), L"Extracting  sources\\boot.wim");
  EXPECT_EQ(Status(), L"Entpacke Dateien: Fertig.");
  EXPECT_EQ(form_->PageControl1().ActivePageIndex(), 0);
  // The bar is back at zero once the job is over, although the script had printed 42 percent.
  EXPECT_EQ(form_->Jobs().Log().ProgressBar1().Position(), 0);
  EXPECT_TRUE(dialogs_.messages.empty());
}

TEST_F(SourcePageTest, TheBarFollowsWhatSevenZipWritesIntoTheTargetAndTheLabelShowsIt) {
  // The size of the image is the full scale of the bar: 400,000 bytes written are 40 percent of
  // it, 800,000 are 80. Were the 500,000 bytes of old.txt counted as well, the first look would
  // give 90.
  WriteFileBytes(iso_, std::string(1000000, 'i'));
  CreateDirectoryW(target_.c_str(), nullptr);
  WriteFileBytes(target_ + L"\\old.txt", std::string(500000, 'o'));  // there before: not progress
  // The script text appends 1 and 2 to this path, which gives the two release files go1 and go2.
  const std::string target = testing_support::ScriptPath(target_), go = testing_support::ScriptPath(dir_ + L"go");
  // Each step waits for the test's look at the bar before the next one is written.
  InstallStandin(Tool(L"7z.exe"), "bigfile " + target + "\\a.bin 400000\nwaitfile " + go + "1\nbigfile " + target +
                                      "\\b.bin 400000\nwaitfile " + go + "2\nexit 0\n");
  UseIso();
  exec::LogPage& log = form_->Jobs().Log();
  // No bar position is negative, so a value of -1 in the checks below means that the callback did
  // not run.
  int first = -1, second = -1;
  std::wstring firstText;
  bool cancelOffered = false;
  // The outer callback takes its readings before it writes go1, so the script cannot have started
  // on b.bin by then. The wait for 80 is set up only from inside it, which keeps the two looks in
  // order. Without go2 the script would not reach its exit.
  testing_support::WhenTrue([&] { return log.ProgressBar1().Position() > 0; }, [&] {
    first = log.ProgressBar1().Position();
    firstText = log.lblProgress().Text();
    cancelOffered = log.btnCancel().Enabled();
    WriteFileBytes(dir_ + L"go1", "");
    testing_support::WhenTrue([&] { return log.ProgressBar1().Position() >= 80; }, [&] {
      second = log.ProgressBar1().Position();
      WriteFileBytes(dir_ + L"go2", "");
    });
  });
  Click(L"btnStart");
  EXPECT_EQ(first, 40) << "400,000 of 1,000,000 bytes written; what the folder held before does not count";
  EXPECT_EQ(firstText.substr(0, 4), L"40 %") << firstText;
  EXPECT_TRUE(cancelOffered);
  EXPECT_EQ(second, 80);
  EXPECT_EQ(Status(), L"Entpacke Dateien: Fertig.");
  EXPECT_EQ(form_->Jobs().Log().ProgressBar1().Position(), 0);
  EXPECT_EQ(form_->Jobs().Log().lblProgress().Text(), L"") << "no job, no text";
}

TEST_F(SourcePageTest, ABarOfPrintedPercentagesStaysBelowFullWhileTheFolderGrowsPastTheImage) {
  // The image has 100,000 bytes and the script writes 300,000, so the plain ratio would be 300
  // percent. The bar has to stop at 99 while the process still runs.
  WriteFileBytes(iso_, std::string(100000, 'i'));
  const std::string target = testing_support::ScriptPath(target_), go = testing_support::ScriptPath(dir_ + L"go");
  InstallStandin(Tool(L"7z.exe"), "mkdir " + target + "\nbigfile " + target + "\\big.bin 300000\nwaitfile " + go +
                                      "\nexit 0\n");
  UseIso();
  exec::LogPage& log = form_->Jobs().Log();
  int seen = -1;
  // The first positive reading might come from a file still being written. The further delay gives
  // the bar time to be updated from the finished size before it is read, and only then is the
  // script released.
  testing_support::WhenTrue([&] { return log.ProgressBar1().Position() > 0; }, [&] {
    testing_support::AfterMilliseconds(1200, [&] {  // more samples of a folder three times the image
      seen = log.ProgressBar1().Position();
      WriteFileBytes(dir_ + L"go", "");
    });
  });
  Click(L"btnStart");
  EXPECT_EQ(seen, 99) << "full only when 7-Zip has ended";
}

TEST_F(SourcePageTest, CancelledUnpackSaysTheTargetIsIncomplete) {
  // The half minute of sleep makes sure that the cancel click ends the job and not the script's
  // own exit.
  InstallStandin(Tool(L"7z.exe"), "out Extracting\\n\nsleep 30000\nexit 0\n");
  UseIso();
  dialogs_.answers = {platform::MsgResult::Yes};
  // A line in the log proves that the process has started and that its output arrives, so the
  // click meets a running job. It is sent from the callback because the test's own thread is still
  // inside Click at that time.
  testing_support::WhenTrue([this] { return form_->Jobs().Log().Memo1().LineCount() > 0; },
                            [this] { SendMessageW(form_->Jobs().Log().btnCancel().Handle(), BM_CLICK, 0, 0); });
  Click(L"btnStart");
  EXPECT_EQ(Status(), L"Entpacken abgebrochen. Der Zielordner ist unvollständig.");
  EXPECT_EQ(form_->PageControl1().ActivePageIndex(), 0);
  // The abort notice is expected as the last line, after whatever 7-Zip had printed up to then.
  ui::LogView& lines = form_->Jobs().Log().Memo1();
  EXPECT_EQ(lines.Line(lines.LineCount() - 1), L"Vorgang abgebrochen.");
}

TEST_F(SourcePageTest, FatalSevenZipErrorIsNotReportedAsDone) {
  // 7-Zip ends with 1 for warnings and with 2 for a fatal error. Both rounds print the same error
  // line, so the different status can come only from the exit code, not from the text of the
  // output.
  for (const auto& [code, status] : {std::pair{"1", L"Entpacke Dateien: Fertig."},
                                     std::pair{"2", L"Fehler: Entpacken fehlgeschlagen. Details im Log."}}) {
    InstallStandin(Tool(L"7z.exe"), std::string("out ERROR: Data Error\\n\nexit ") + code + "\n");
    UseIso();
    Click(L"btnStart");
    EXPECT_EQ(Status(), status) << code;
  }
}

TEST_F(SourcePageTest, InstallationFilesInTheTargetAreDeletedOnlyOnYes) {
  InstallStandin(Tool(L"7z.exe"));
  // The installation files are what brings up the question. The extra alt.txt is not one of them
  // and shows whether the folder was emptied as a whole.
  MakeInstallationFiles(target_);
  WriteFileBytes(target_ + L"\\alt.txt", "alt");
  UseIso();

  // With No the click must leave no trace: the files stay, 7-Zip is not started and the status
  // stays empty.
  dialogs_.answers = {platform::MsgResult::No};
  Click(L"btnStart");
  ASSERT_EQ(dialogs_.messages.size(), 1u);
  EXPECT_EQ(dialogs_.messages[0].text, L"Das Verzeichnis mit den Quelldateien existiert bereits.\rSoll es gelöscht werden?");
  EXPECT_EQ(dialogs_.messages[0].kind, platform::MsgKind::Confirmation);
  EXPECT_EQ(dialogs_.messages[0].buttons, platform::MsgButtons::YesNo);
  EXPECT_TRUE(Exists(target_ + L"\\alt.txt"));
  EXPECT_TRUE(ReadRecords(Tool(L"7z.exe")).empty());
  EXPECT_EQ(Status(), L"");

  // Cleared so that the count after the second click covers that click alone.
  dialogs_.messages.clear();
  dialogs_.answers = {platform::MsgResult::Yes};
  Click(L"btnStart");
  EXPECT_EQ(dialogs_.messages.size(), 1u);
  EXPECT_FALSE(Exists(target_ + L"\\alt.txt"));
  EXPECT_TRUE(testing_support::IsFolder(target_)) << "created again for the unpacking";
  EXPECT_EQ(ReadRecords(Tool(L"7z.exe")).size(), 1u);
  EXPECT_EQ(Status(), L"Entpacke Dateien: Fertig.");
}

// No 7z.exe is installed in this test, so at the first click both files are missing and the ISO
// message has to win. The second click has a valid ISO file and gets as far as the missing
// program. The messages are not cleared in between, so their order shows the order of the checks.
TEST_F(SourcePageTest, MissingIsoIsReportedBeforeMissingSevenZip) {
  UseIso();
  SetText(L"edtISOFolder", dir_ + L"fehlt.iso");
  Click(L"btnStart");
  SetText(L"edtISOFolder", iso_);
  Click(L"btnStart");
  ASSERT_EQ(dialogs_.messages.size(), 2u);
  EXPECT_EQ(dialogs_.messages[0].text, L"Fehler: Die angegebene ISO-Datei wurde nicht gefunden.");
  EXPECT_EQ(dialogs_.messages[0].kind, platform::MsgKind::Error);
  EXPECT_EQ(dialogs_.messages[1].text, L"Fehler: 7z.exe nicht gefunden");
  EXPECT_EQ(dialogs_.messages[1].kind, platform::MsgKind::Plain);
  EXPECT_EQ(Status(), L"");
  EXPECT_EQ(form_->PageControl1().ActivePageIndex(), 0);
}

TEST_F(SourcePageTest, DvdIsCopiedByTheShellFromTheCdDrive) {
  ASSERT_EQ(GetDriveTypeW(L"Q:\\"), static_cast<UINT>(DRIVE_CDROM)) << "the test prefix has no CD drive Q:";
  ChooseSource(1);
  ui::DriveList& drives = Get<ui::DriveList>(L"JvDriveCombo1");
  drives.Refresh();
  drives.SetText(L"Q:");
  // Stops the test before the click if the selection did not take, since the copy would otherwise
  // start from another source.
  ASSERT_EQ(drives.Drive(), L'Q');
  Click(L"btnStart");
  EXPECT_EQ(ReadFileBytes(target_ + L"\\sources\\boot.wim"), "boot image");
  EXPECT_EQ(ReadFileBytes(target_ + L"\\boot\\etfsboot.com"), "boot sector");
  EXPECT_TRUE(Exists(target_ + L"\\setup.exe"));
  EXPECT_EQ(Status(), L"Dateien kopieren. Fertig.");
  EXPECT_TRUE(Get<ui::Button>(L"btnStart").Enabled());
  EXPECT_EQ(form_->PageControl1().ActivePageIndex(), 0);
  EXPECT_TRUE(dialogs_.messages.empty());
}

// Wine's shell reports success for a wildcard copy whatever happens, so the failure is
// made with a single missing file.
TEST_F(SourcePageTest, FailedShellCopyReportsTheAbort) {
  EXPECT_FALSE(form_->ShellCopy(dir_ + L"gibt-es-nicht.txt", target_));
  EXPECT_EQ(Status(), L"Kopieren abgebrochen. Kopie wahrscheinlich unvollständig.");
}

TEST_F(SourcePageTest, FolderSourceGreysOutTheTargetAndTheCopyButton) {
  ChooseSource(3);
  EXPECT_FALSE(Get<ui::Control>(L"edtTargetDirFiles").Enabled());
  EXPECT_FALSE(Get<ui::Button>(L"btnStart").Enabled());
  EXPECT_TRUE(Get<ui::Control>(L"edtFileFolder").Enabled());
  EXPECT_TRUE(Get<ui::Control>(L"JvDriveCombo1").Enabled());
  ChooseSource(1);
  EXPECT_TRUE(Get<ui::Control>(L"edtTargetDirFiles").Enabled());
  EXPECT_TRUE(Get<ui::Button>(L"btnStart").Enabled());
  // Back to the folder source first: the button is already enabled after source 1, so source 2
  // would prove nothing unless it starts from the greyed state.
  ChooseSource(3);
  ChooseSource(2);
  EXPECT_TRUE(Get<ui::Button>(L"btnStart").Enabled());
}

// Links to folders. Wine makes no junctions and no symbolic links of its own, but shows a
// link of the Linux file system as one (a folder with a reparse point), and cannot remove
// such a link either: there both are done with the Linux tools.
using UnixName = char*(CDECL*)(LPCWSTR);

// Only Wine's kernel32 exports this function, so the result is null on Windows and callers have to
// test it. The detour through void* avoids a compiler warning about casting between unlike
// function types.
UnixName WineUnixName() {
  return reinterpret_cast<UnixName>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
}

// Puts a Unix path between quotation marks for a command line; a mark inside the path is not
// escaped. The cast through unsigned char prevents sign extension where char is signed: byte 0xC3
// becomes 0x00C3 and not 0xFFC3.
std::wstring Quoted(const char* unixPath) {
  std::wstring out = L"\"";
  for (const char* c = unixPath; *c; ++c) out += static_cast<wchar_t>(static_cast<unsigned char>(*c));
  return out + L"\"";
}

// Runs a Linux tool through Wine and waits until the path has the state asked for.
bool RunLinuxTool(std::wstring command, const std::wstring& path, bool linkWanted) {
  STARTUPINFOW si{sizeof(si)};
  PROCESS_INFORMATION pi{};
  // CreateProcessW may write into the command line it is given, which is why the string is taken
  // by value and passed as a mutable buffer.
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return false;
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  // The result is judged by the state of the path and not by the process, whose handles are closed
  // already. A hundred looks 50 ms apart give the tool about five seconds.
  for (int i = 0; i < 100; ++i, Sleep(50)) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    const bool isLink = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
    // A wanted link counts once the path shows a reparse point. For a removal the path must be
    // gone altogether: an ordinary folder in its place is no link either, but it does not count as
    // success.
    if (isLink == linkWanted && (linkWanted || attributes == INVALID_FILE_ATTRIBUTES)) return true;
  }
  return false;
}

bool MakeFolderLink(const std::wstring& link, const std::wstring& target) {
  // The attributes are read as well, because a reported success is not enough: the link must
  // really be there. Otherwise the Linux tool is tried.
  if (CreateSymbolicLinkW(link.c_str(), target.c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY) &&
      GetFileAttributesW(link.c_str()) != INVALID_FILE_ATTRIBUTES)
    return true;
  const UnixName unixName = WineUnixName();
  if (!unixName) return false;
  const size_t cut = link.find_last_of(L'\\');
  const std::wstring linkFolder = link.substr(0, cut);
  // The link does not exist yet, so only its folder is translated to a Unix path. The name is then
  // inserted before the closing quotation mark: "/x/dir" and back give "/x/dir/back".
  std::wstring unixLink = Quoted(unixName(linkFolder.c_str()));
  unixLink.insert(unixLink.size() - 1, L"/" + link.substr(cut + 1));
  return RunLinuxTool(L"Z:\\bin\\ln -s " + Quoted(unixName(target.c_str())) + L" " + unixLink, link, true);
}

// Accepts a path that does not exist, so tests may call it without knowing whether the link is
// still there. RemoveDirectoryW takes away the link and leaves the folder it points to. The ASSERT
// leaves only this function; the calling test goes on.
void RemoveFolderLink(const std::wstring& link) {
  if (RemoveDirectoryW(link.c_str()) || GetFileAttributesW(link.c_str()) == INVALID_FILE_ATTRIBUTES) return;
  const UnixName unixName = WineUnixName();
  ASSERT_NE(unixName, nullptr) << "a link that neither Windows nor Wine can remove";
  EXPECT_TRUE(RunLinuxTool(L"Z:\\bin\\rm -f " + Quoted(unixName(link.c_str())), link, false)) << "link left";
}

TEST_F(SourcePageTest, DeleteGuardJudgesTheRealFolderNotItsSpelling) {
  InstallStandin(Tool(L"7z.exe"));
  UseIso();
  const std::wstring program = dir_.substr(0, dir_.size() - 1);
  // Makes the program folder look like an old target. Without these files a missing question would
  // say nothing about the guard.
  MakeInstallationFiles(program);
  wchar_t shortName[MAX_PATH] = {};
  ASSERT_GT(GetShortPathNameW(program.c_str(), shortName, MAX_PATH), 0u);
  ASSERT_NE(std::wstring(shortName), program) << "Wine gives long names a short one";
  // For a program folder C:\\a\\prog, above is C:\\a and name is prog. The links are then
  // C:\\a\\prog-link, which leads to the program folder, and C:\\a\\prog-above, which leads to the
  // folder it lies in itself. So C:\\a\\prog-above\\prog is the program folder once more, though
  // its last part is no link.
  const std::wstring above = program.substr(0, program.find_last_of(L'\\'));
  const std::wstring name = program.substr(program.find_last_of(L'\\') + 1);
  const std::wstring linkToProgram = above + L"\\" + name + L"-link";
  const std::wstring linkAbove = above + L"\\" + name + L"-above";
  ASSERT_TRUE(MakeFolderLink(linkToProgram, program));
  ASSERT_TRUE(MakeFolderLink(linkAbove, above));
  const struct {
    const char* name;
    std::wstring target;
  } cases[] = {
      {"\\\\?\\ spelling of the program folder", L"\\\\?\\" + program},
      {"short name of the program folder", shortName},
      {"a link to the program folder", linkToProgram},
      {"the program folder through a link to the folder above it", linkAbove + L"\\" + name},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dialogs_.messages.clear();
    // Yes is queued although no question is expected. If a spelling got past the guard, the delete
    // would go ahead and the checks after the loop would find the files gone.
    dialogs_.answers = {platform::MsgResult::Yes};
    SetText(L"edtTargetDirFiles", c.target);
    Click(L"btnStart");
    EXPECT_EQ(MessageTexts(), std::vector<std::wstring>{media::kTargetHoldsSource}) << "refused before the question";
  }
  EXPECT_TRUE(ReadRecords(Tool(L"7z.exe")).empty());
  EXPECT_TRUE(Exists(dir_ + L"Tools\\7z.exe")) << "nothing of the program folder was deleted";
  EXPECT_TRUE(Exists(dir_ + L"sources\\boot.wim"));

  // A real target is deleted under its resolved name, without following a link inside it.
  MakeInstallationFiles(target_);
  // The link inside the target leads back to the program folder. A delete that followed it would
  // take 7z.exe and boot.wim, which are checked below.
  ASSERT_TRUE(MakeFolderLink(target_ + L"\\back", program));
  dialogs_.messages.clear();
  dialogs_.answers = {platform::MsgResult::Yes};
  InstallStandin(Tool(L"7z.exe"), "exit 0\n");
  // The short name of the program folder plus Files is target_ in another spelling, this time one
  // that may be deleted.
  SetText(L"edtTargetDirFiles", shortName + std::wstring(L"\\Files"));
  Click(L"btnStart");
  EXPECT_FALSE(Exists(target_ + L"\\sources\\boot.wim")) << "the old installation files went";
  EXPECT_TRUE(Exists(dir_ + L"Tools\\7z.exe"));
  EXPECT_TRUE(Exists(dir_ + L"sources\\boot.wim"));
  // Wine cannot remove a link of the Linux file system itself; the links go here.
  RemoveFolderLink(target_ + L"\\back");
  RemoveFolderLink(linkToProgram);
  RemoveFolderLink(linkAbove);
}

TEST_F(SourcePageTest, DvdWithoutADriveEndsWithItsMessageAndDoesNotLookAtTheCurrentDrive) {
  // Installation files in the root of the current drive must not stand in for a DVD.
  wchar_t current[MAX_PATH] = {};
  GetCurrentDirectoryW(MAX_PATH, current);
  // A path without a drive letter, such as \\sources\\boot.wim, is resolved against the current
  // drive. The test therefore makes the drive of dir_ current and puts a boot.wim in its root,
  // where such a path would find it.
  SetCurrentDirectoryW(dir_.c_str());
  const std::wstring root = dir_.substr(0, 3);
  // Both flags record what the test itself created in the root of the drive, so that folders and
  // files that were there before survive the cleanup.
  const bool madeSources = CreateDirectoryW((root + L"sources").c_str(), nullptr) != FALSE;
  const bool madeBootWim = !Exists(root + L"sources\\boot.wim");
  if (madeBootWim) WriteFileBytes(root + L"sources\\boot.wim", "boot");
  ChooseSource(1);
  // An index of -1 leaves no drive selected.
  Get<ui::DriveList>(L"JvDriveCombo1").SetItemIndex(-1);
  Click(L"btnStart");
  // The cleanup comes before the expectations and removes the file first, because RemoveDirectoryW
  // takes only empty folders.
  if (madeBootWim) DeleteFileW((root + L"sources\\boot.wim").c_str());
  if (madeSources) RemoveDirectoryW((root + L"sources").c_str());
  SetCurrentDirectoryW(current);
  EXPECT_EQ(MessageTexts(), std::vector<std::wstring>{L"Fehler: Windows-Installationsdateien nicht gefunden.\r"
                                                      L"Bitte legen Sie den Windows-Installationsdatenträger in das "
                                                      L"Laufwerk."});
  EXPECT_FALSE(Exists(target_ + L"\\sources\\boot.wim")) << "nothing was copied";
  EXPECT_EQ(Status(), L"");
}

TEST_F(SourcePageTest, CarelessTargetsAreRefusedBeforeAnythingHappens) {
  InstallStandin(Tool(L"7z.exe"));
  UseIso();
  MakeInstallationFiles(dir_.substr(0, dir_.size() - 1));  // the program folder itself
  // The quotation mark matters because the paths are put between such marks on the command line.
  // The third target would turn -o"..." into -o"...\\Files" -o"C:\\", a second output switch. A
  // mark in the ISO field gets the same refusal as a bad target. In the last case Files\\.. leads
  // back to the program folder.
  const struct {
    const char* name;
    std::wstring target, iso;
    const wchar_t* refusal;
  } cases[] = {
      {"empty target", L"", iso_, media::kBadTargetFolder},
      {"blank target", L"  ", iso_, media::kBadTargetFolder},
      {"quotation mark in the target", dir_ + L"Files\" -o\"C:\\", iso_, media::kBadTargetFolder},
      {"quotation mark in the ISO file", target_, iso_ + L"\" x", media::kBadTargetFolder},
      {"the program folder", dir_.substr(0, dir_.size() - 1), iso_, media::kTargetHoldsSource},
      {"the program folder, relative", dir_ + L"Files\\..", iso_, media::kTargetHoldsSource},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dialogs_.messages.clear();
    dialogs_.answers = {platform::MsgResult::Yes};
    SetText(L"edtTargetDirFiles", c.target);
    SetText(L"edtISOFolder", c.iso);
    Click(L"btnStart");
    EXPECT_EQ(MessageTexts(), std::vector<std::wstring>{c.refusal}) << "refused before any question";
  }
  EXPECT_TRUE(ReadRecords(Tool(L"7z.exe")).empty());
  EXPECT_TRUE(Exists(dir_ + L"Tools\\7z.exe")) << "nothing of the program folder was deleted";
  EXPECT_TRUE(Exists(dir_ + L"sources\\boot.wim"));
}

// Another user who may write into the target's parent changes what lies there between
// the guard's check and the delete. Of the links, Wine makes only those of the Linux file
// system (no junctions, no symbolic links of its own); hard links to files it makes itself.
TEST_F(SourcePageTest, TheDeleteStaysWithTheFolderTheGuardJudged) {
  InstallStandin(Tool(L"7z.exe"), "exit 0\n");
  UseIso();
  const std::wstring victim = dir_ + L"victim", moved = dir_ + L"Files-moved";
  // The cases differ in how far the swap reaches. If the target itself was replaced, the delete is
  // refused as a whole. If only something inside it changed, the delete goes ahead but must spare
  // whatever lies behind a link.
  const struct {
    const char* name;
    std::function<bool()> change;  // what happens between check and delete
    bool refused;
  } cases[] = {
      {"the target swapped for a link to another folder",
       [&] { return MoveFileW(target_.c_str(), moved.c_str()) && MakeFolderLink(target_, victim); }, true},
      {"a folder inside the target swapped for a link to another folder",
       [&] {
         return MoveFileW((target_ + L"\\sources").c_str(), (moved).c_str()) &&
                MakeFolderLink(target_ + L"\\sources", victim);
       },
       false},
      {"a file inside the target that is a hard link to a file elsewhere",
       [&] { return CreateHardLinkW((target_ + L"\\linked.txt").c_str(), (victim + L"\\keep.txt").c_str(), nullptr); },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MakeInstallationFiles(target_);
    CreateDirectoryW(victim.c_str(), nullptr);
    WriteFileBytes(victim + L"\\keep.txt", "keep");
    bool changed = false;
    // The hook runs the swap after the target has been judged and before anything is deleted.
    // changed starts as false, so the ASSERT below also catches a hook that was not called or a
    // swap that failed.
    media::SetBetweenCheckAndDeleteForTesting([&] { changed = c.change(); });
    dialogs_.messages.clear();
    dialogs_.answers = {platform::MsgResult::Yes};
    Click(L"btnStart");
    // Reset before the ASSERT, which may leave the test: the hook refers to local variables and
    // must not outlast them.
    media::SetBetweenCheckAndDeleteForTesting(nullptr);
    ASSERT_TRUE(changed);
    EXPECT_EQ(ReadFileBytes(victim + L"\\keep.txt"), "keep") << "what a link points to is never deleted";
    if (c.refused) {
      EXPECT_EQ(MessageTexts(), (std::vector<std::wstring>{media::kAskDeleteTarget, media::kBadTargetFolder}));
      // The original folder now lies under its new name, and its boot.wim shows that the delete
      // did not follow it there.
      EXPECT_EQ(ReadFileBytes(moved + L"\\sources\\boot.wim"), "boot") << "nothing deleted";
      EXPECT_TRUE(ReadRecords(Tool(L"7z.exe")).empty()) << "and nothing unpacked";
    } else if (Exists(target_ + L"\\sources")) {
      // The link Wine only follows stays, named, and nothing is unpacked through it.
      EXPECT_EQ(MessageTexts(), (std::vector<std::wstring>{media::kAskDeleteTarget,
                                                           media::LeftAfterDeleteMessage({target_ + L"\\sources"})}));
      EXPECT_TRUE(ReadRecords(Tool(L"7z.exe")).empty());
    } else {
      EXPECT_EQ(MessageTexts(), std::vector<std::wstring>{media::kAskDeleteTarget});
      // Deleting a hard link removes one name of the file. The bytes stay reachable under the
      // other name, which the check of keep.txt above confirms.
      EXPECT_FALSE(Exists(target_ + L"\\linked.txt"));
      EXPECT_FALSE(Exists(target_ + L"\\sources\\boot.wim"));
    }
    // Wine cannot remove a link of the Linux file system itself; the links go here.
    RemoveFolderLink(target_ + L"\\sources");
    // The inner link goes before the target, and both before the trees, so that the tree deletes
    // below meet no link leading into another folder.
    RemoveFolderLink(target_);
    testing_support::DeleteTree(target_);
    testing_support::DeleteTree(moved);
    testing_support::DeleteTree(victim);
    // Installed again so that the next case starts with no records of earlier runs.
    InstallStandin(Tool(L"7z.exe"), "exit 0\n");
  }
}

// 7-Zip runs in the folder of the runner's previous run: typed relative folders reach it
// made full, as the checks saw them.
TEST_F(SourcePageTest, RelativeTargetAndIsoFileReachSevenZipAsFullPaths) {
  const std::wstring elsewhere = dir_ + L"ISO";
  InstallStandin(Tool(L"7z.exe"), "exit 0\n");
  // Gives the runner a previous folder that differs from the current one. A relative Files handed
  // on as typed could then end up under ISO instead of beside it.
  form_->RunWithOutput(Tool(L"7z.exe"), elsewhere);  // an earlier run in another folder
  // The new script also starts the records afresh: the run above is not among them, as the count
  // of one below requires.
  InstallStandin(Tool(L"7z.exe"), "mkdir Files\\\\sources\nfile Files\\\\sources\\\\boot.wim\nexit 0\n");
  wchar_t before[MAX_PATH] = {};
  GetCurrentDirectoryW(MAX_PATH, before);
  // The relative names typed below are to be resolved from here: win10.iso becomes iso_ and Files
  // becomes target_, the full paths expected on the command line.
  ASSERT_TRUE(SetCurrentDirectoryW(dir_.c_str()));
  MakeInstallationFiles(target_);  // there already: the question, then the delete
  ChooseSource(2);
  SetText(L"edtISOFolder", L"win10.iso");
  SetText(L"edtTargetDirFiles", L"Files");
  dialogs_.answers = {platform::MsgResult::Yes};
  Click(L"btnStart");
  SetCurrentDirectoryW(before);
  EXPECT_EQ(MessageTexts(), std::vector<std::wstring>{media::kAskDeleteTarget});
  const auto records = ReadRecords(Tool(L"7z.exe"));
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].commandLine, dir_ + L"Tools\\7z.exe x -y \"" + iso_ + L"\" -o\"" + target_ + L"\"");
  EXPECT_EQ(Status(), L"Entpacke Dateien: Fertig.");
  EXPECT_EQ(Get<ui::Control>(L"edtTargetDirFiles").Text(), L"Files") << "the field keeps its text";
}

TEST_F(SourcePageTest, ATargetHoldingTheIsoFileOrTheProgramIsRefusedBeforeTheQuestion) {
  InstallStandin(Tool(L"7z.exe"), "exit 0\n");
  const std::wstring isos = dir_ + L"ISOs", program = dir_.substr(0, dir_.size() - 1);
  const std::wstring above = program.substr(0, program.find_last_of(L'\\'));
  CreateDirectoryW(isos.c_str(), nullptr);
  CreateDirectoryW((isos + L"\\tief").c_str(), nullptr);
  WriteFileBytes(isos + L"\\win.iso", "iso image");
  WriteFileBytes(isos + L"\\tief\\win.iso", "iso image");
  // Y: shows the folder ISOs, so one file has two full paths that share no beginning, such as
  // Y:\\win.iso and the one under dir_. Comparing the typed text could not tell that they are the
  // same.
  const testing_support::DriveLetter second(L'Y', isos, dir_);
  ASSERT_NE(GetFileAttributesW((second.Root() + L"win.iso").c_str()), INVALID_FILE_ATTRIBUTES)
      << "drive Y: shows the folder ISOs";
  const struct {
    const char* name;
    std::wstring target, iso;
  } cases[] = {
      {"the target is the ISO file's folder", isos, isos + L"\\win.iso"},
      {"the ISO file lies deeper in the target", isos, isos + L"\\tief\\win.iso"},
      {"the program folder lies in the target", above, isos + L"\\win.iso"},
      {"the target spelt with a second drive letter", second.Root(), isos + L"\\win.iso"},
      {"the ISO file spelt with a second drive letter", isos, second.Root() + L"tief\\win.iso"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Without installation files in the target there would be no question to come before, and the
    // refusal would prove less. The files also serve as evidence that nothing was deleted.
    MakeInstallationFiles(c.target);
    ChooseSource(2);
    SetText(L"edtISOFolder", c.iso);
    SetText(L"edtTargetDirFiles", c.target);
    dialogs_.messages.clear();
    dialogs_.answers = {platform::MsgResult::Yes, platform::MsgResult::Yes};
    Click(L"btnStart");
    EXPECT_EQ(MessageTexts(), std::vector<std::wstring>{media::kTargetHoldsSource});
    EXPECT_EQ(ReadFileBytes(isos + L"\\win.iso"), "iso image") << "nothing deleted";
    EXPECT_EQ(ReadFileBytes(isos + L"\\tief\\win.iso"), "iso image");
    EXPECT_TRUE(Exists(c.target + L"\\sources\\boot.wim"));
    EXPECT_TRUE(Exists(Tool(L"7z.exe")));
    EXPECT_TRUE(ReadRecords(Tool(L"7z.exe")).empty()) << "nothing unpacked";
    // Each case removes what it added. One target is the folder above the program folder, and
    // later cases look at ISOs again under another spelling.
    DeleteFileW((c.target + L"\\sources\\boot.wim").c_str());
    RemoveDirectoryW((c.target + L"\\sources").c_str());
  }
  // An ISO file beside the target, not in it, leaves the question and the delete as they were.
  const std::wstring target = dir_ + L"Files";
  // The counterpart to the refusals: ISOs and Files lie side by side in the program folder, so
  // neither holds the other. The usual question, delete and unpacking must follow.
  MakeInstallationFiles(target);
  ChooseSource(2);
  SetText(L"edtISOFolder", isos + L"\\win.iso");
  SetText(L"edtTargetDirFiles", target);
  dialogs_.messages.clear();
  dialogs_.answers = {platform::MsgResult::Yes};
  Click(L"btnStart");
  EXPECT_EQ(MessageTexts(), std::vector<std::wstring>{media::kAskDeleteTarget});
  EXPECT_FALSE(Exists(target + L"\\sources\\boot.wim"));
  EXPECT_EQ(ReadRecords(Tool(L"7z.exe")).size(), 1u);
}

TEST_F(SourcePageTest, AnIsoBuildAskedForDuringAnUnpackIsRefusedAndChangesNothing) {
  const std::string go = testing_support::ScriptPath(dir_ + L"go");
  InstallStandin(Tool(L"7z.exe"), "out Extracting\\n\nwaitfile " + go + "\nexit 0\n");
  InstallStandin(Tool(L"mkisofs.exe"), "exit 0\n");
  ClickMenu(1);  // the ISO page is built when first shown
  ClickMenu(0);
  UseIso();
  exec::LogPage& log = form_->Jobs().Log();
  std::wstring statusBefore, statusAfter;
  int pageAfter = -1;
  size_t linesBefore = 0, linesAfter = 0;
  // A first log line shows that the unpacking is running. SendMessageW returns after the click on
  // btnISO has been handled, so the values read next show its effect. The file go is written last,
  // which keeps the job running through the whole comparison.
  testing_support::WhenTrue([&] { return log.Memo1().LineCount() > 0; }, [&] {
    statusBefore = Status();
    linesBefore = log.Memo1().LineCount();
    SendMessageW(Get<ui::Control>(L"btnISO").Handle(), BM_CLICK, 0, 0);
    statusAfter = Status();
    pageAfter = form_->PageControl1().ActivePageIndex();
    linesAfter = log.Memo1().LineCount();
    WriteFileBytes(dir_ + L"go", "");
  });
  Click(L"btnStart");
  EXPECT_EQ(MessageTexts(), std::vector<std::wstring>{platform::kSecondStartRefused});
  EXPECT_EQ(statusBefore, L"Entpacke Dateien. Bitte warten...");
  EXPECT_EQ(statusAfter, statusBefore);
  EXPECT_EQ(pageAfter, 6) << "the log of the running job stays in sight";
  EXPECT_EQ(linesAfter, linesBefore);
  // The refusal has to come before mkisofs is started, not after.
  EXPECT_TRUE(ReadRecords(Tool(L"mkisofs.exe")).empty());
  EXPECT_EQ(Status(), L"Entpacke Dateien: Fertig.");
}

}  // namespace
