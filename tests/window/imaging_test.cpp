// The imaging tools through the real window, with a stand-in downloader, DISM and
// installers.
#include "expected_vhd_script.h"
#include "imaging/imaging_commands.h"
#include "platform/error_report.h"
#include "platform/shell.h"
#include "platform/system_info.h"
#include "window/media_fixture.h"

namespace {

using platform::MsgResult;
using testing_support::Exists;
using testing_support::InstallStandin;
using testing_support::MakeFolders;
using testing_support::MediaTest;
using testing_support::ReadFileBytes;
using testing_support::ReadRecords;
using testing_support::WaitForRecords;
using testing_support::WriteFileBytes;

class ImagingTest : public MediaTest {
 protected:
  void SetUp() override {
    MediaTest::SetUp();
    // Fixes the answer to the bit-width question, so the DISM folder chosen does not depend on the
    // machine that runs the tests.
    platform::SetIs64BitWindowsForTesting(true);
    SetText(L"edtName", L"Win10");
  }
  void TearDown() override {
    // The override and the recorder live outside the fixture and would otherwise carry over into
    // the next test.
    platform::SetIs64BitWindowsForTesting(std::nullopt);
    platform::SetShellOpenRecorder(nullptr);
    MediaTest::TearDown();
  }
  std::wstring Downloader() const { return dir_ + L"Tools\\GetWaikTools\\GetWaikTools.exe"; }
  std::wstring DismFolder(bool is64Bit) const { return imaging::DismFolder(dir_, is64Bit); }
  // The downloader; `arch` "amd64", "x86" or "" for a download that brings nothing.
  void InstallDownloader(const std::string& arch) {
    MakeFolders(dir_ + L"Tools\\GetWaikTools");
    std::string script = "mkdir ADK_6\n";
    if (!arch.empty())
      script += "mkdir ADK_6\\" + arch + "\\Dism\ncopyself ADK_6\\" + arch + "\\Dism\\dism.exe\ncopyself ADK_6\\" + arch +
                "\\Dism\\WimMountInstall.exe\n";
    InstallStandin(Downloader(), script);
  }
  void InstallDism(bool is64Bit) {
    // DismFolder ends in a backslash; the last character is cut off before the folders are made.
    MakeFolders(DismFolder(is64Bit).substr(0, DismFolder(is64Bit).size() - 1));
    InstallStandin(DismFolder(is64Bit) + L"dism.exe");
  }
  // Asked after the handler has returned: success, refusal and error must all leave the button
  // usable.
  bool CaptureEnabled() { return Get<ui::Button>(L"btnWimCapture").Enabled(); }
};

// ---- Fetching the DISM tools

TEST_F(ImagingTest, MissingDownloaderStopsEvenWithDismPresent) {
  // DISM is there and could be used, so the box shows that the downloader is looked for
  // regardless.
  InstallDism(true);
  Click(L"btnWimCapture");
  ASSERT_EQ(MessageTexts(), std::vector<std::wstring>{L"Fehler: \"" + dir_ +
                                                       L"Tools\\GetWaikTools\\GetWaikTools.exe\" nicht gefunden.. Abbruch."});
  // The button being enabled is not enough: the empty record shows that the present DISM was not
  // started either.
  EXPECT_TRUE(ReadRecords(DismFolder(true) + L"dism.exe").empty());
  EXPECT_TRUE(CaptureEnabled());
}

TEST_F(ImagingTest, PresentDismNeedsNoQuestion) {
  InstallDownloader("amd64");
  InstallDism(true);
  Click(L"btnWimCapture");
  EXPECT_TRUE(dialogs_.messages.empty());
  EXPECT_TRUE(ReadRecords(Downloader()).empty());
  // Waits for the record instead of reading it at once, because the click can return before the
  // started program has written it.
  EXPECT_TRUE(WaitForRecords(DismFolder(true) + L"dism.exe", 1));
  EXPECT_TRUE(CaptureEnabled());
}

TEST_F(ImagingTest, DownloadAfterYesUsesItsCommandLineAndFolder) {
  InstallDownloader("amd64");
  dialogs_.answers = {MsgResult::Yes};
  Click(L"btnWimCapture");
  ASSERT_EQ(MessageTexts(), std::vector<std::wstring>{
                                L"Es müssen Dateien von Microsoft heruntzergeladen werden. Bitte mit \"OK\" bestätigen."});
  // Although the text speaks of "OK", the box is asked for with Yes and No, so the script has to
  // answer Yes.
  EXPECT_EQ(dialogs_.messages[0].buttons, platform::MsgButtons::YesNo);
  const auto download = ReadRecords(Downloader());
  ASSERT_EQ(download.size(), 1u);
  // The folder argument has no backslash before its closing quotation mark; under the usual
  // argument rules that pair would be read as a literal quotation mark.
  EXPECT_EQ(download[0].commandLine, dir_ + L"Tools\\GetWaikTools\\GetWaikTools.exe -win10dism -silent -folder:\"" +
                                         dir_ + L"Tools\\GetWaikTools\"");
  // The recorded folder comes without a trailing backslash, so one is added before comparing.
  EXPECT_EQ(download[0].folder + L"\\", dir_ + L"Tools\\GetWaikTools\\");
  EXPECT_TRUE(WaitForRecords(DismFolder(true) + L"dism.exe", 1)) << "the capture went on with the fetched DISM";
  EXPECT_TRUE(CaptureEnabled());
}

TEST_F(ImagingTest, NoStartsNothing) {
  InstallDownloader("amd64");
  dialogs_.answers = {MsgResult::No};
  Click(L"btnWimCapture");
  EXPECT_EQ(dialogs_.messages.size(), 1u);
  EXPECT_TRUE(ReadRecords(Downloader()).empty());
  EXPECT_TRUE(CaptureEnabled());
}

TEST_F(ImagingTest, BrokenEarlierDownloadGivesTwoBoxesInARow) {
  InstallDownloader("amd64");
  // An ADK_6 folder with no DISM in it stands for a download that broke off earlier. It brings an
  // error box, and then the normal question still follows, so two answers are queued.
  MakeFolders(dir_ + L"Tools\\GetWaikTools\\ADK_6");
  dialogs_.answers = {MsgResult::Ok, MsgResult::No};
  Click(L"btnWimCapture");
  ASSERT_EQ(dialogs_.messages.size(), 2u);
  EXPECT_EQ(dialogs_.messages[0].text, imaging::BrokenDownloadMessage(dir_));
  EXPECT_EQ(dialogs_.messages[0].kind, platform::MsgKind::Error);
  EXPECT_EQ(dialogs_.messages[1].kind, platform::MsgKind::Confirmation);
}

TEST_F(ImagingTest, FailedDownloadShowsOneBoxAndEnablesTheButton) {
  // This downloader runs but leaves no dism.exe. Message 0 is the question and message 1 the
  // failure; the single record shows that the download is not tried again.
  InstallDownloader("");
  dialogs_.answers = {MsgResult::Yes};
  Click(L"btnWimCapture");
  ASSERT_EQ(dialogs_.messages.size(), 2u);
  EXPECT_EQ(dialogs_.messages[1].text,
            L"Fehler: Der Download ist fehlgeschlagen. Bitte prüfen Sie die Internetverbindung. Abbruch.");
  EXPECT_EQ(ReadRecords(Downloader()).size(), 1u);
  EXPECT_TRUE(CaptureEnabled());
}

TEST_F(ImagingTest, OnlyTheArchitecturesCopyCounts) {
  InstallDownloader("");
  SetText(L"edtName", L"");  // the capture stops after the provisioning: nothing starts
  // Each row pairs the Windows width with the one DISM copy on disk. In the first row Windows is
  // 64-bit and the copy is the 32-bit one, so the question must come; in the second they match and
  // it must not.
  const struct {
    bool is64Bit;
    bool dismOf64Bit;  // which copy exists
    bool asked;
  } cases[] = {{true, false, true}, {true, true, false}, {false, true, true}, {false, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.is64Bit << c.dismOf64Bit);
    // Removes the copy from the pass before, so that exactly one architecture is present.
    testing_support::DeleteTree(dir_ + L"Tools\\GetWaikTools\\ADK_6");
    InstallDism(c.dismOf64Bit);
    platform::SetIs64BitWindowsForTesting(c.is64Bit);
    dialogs_.messages.clear();
    // Enough for two boxes, the broken-download error and the question. Assigning anew also drops
    // answers that the pass before did not use.
    dialogs_.answers = {MsgResult::No, MsgResult::No};
    Click(L"btnWimCapture");
    // Looks at the kind and not at the number of messages, because error boxes, such as the one
    // for the empty name, can come up as well.
    const bool asked = std::any_of(dialogs_.messages.begin(), dialogs_.messages.end(), [](const auto& m) {
      return m.kind == platform::MsgKind::Confirmation;
    });
    EXPECT_EQ(asked, c.asked);
  }
  // A folder named dism.exe is no dism.exe.
  testing_support::DeleteTree(dir_ + L"Tools\\GetWaikTools\\ADK_6");
  MakeFolders(DismFolder(true) + L"dism.exe");
  platform::SetIs64BitWindowsForTesting(true);
  dialogs_.messages.clear();
  dialogs_.answers = {MsgResult::Ok, MsgResult::No};
  Click(L"btnWimCapture");
  ASSERT_EQ(dialogs_.messages.size(), 2u) << "broken download, then the question";
  EXPECT_EQ(dialogs_.messages[1].kind, platform::MsgKind::Confirmation);
}

// ---- WIM capture

class WimCaptureTest : public ImagingTest {
 protected:
  // Everything a capture needs except the target file is in place, so a test that clicks the
  // button sets the target and varies just what it is about.
  void SetUp() override {
    ImagingTest::SetUp();
    InstallDownloader("amd64");
    InstallDism(true);
    Get<ui::DriveList>(L"drvSource").SetText(L"C:");
  }
  std::vector<testing_support::RunRecord> Started() {
    // The result of the wait is not looked at: after ten seconds without a start the list comes
    // back empty, and the caller's check of its size fails.
    WaitForRecords(DismFolder(true) + L"dism.exe", 1, 10000);
    return ReadRecords(DismFolder(true) + L"dism.exe");
  }
};

TEST_F(WimCaptureTest, BrowsingTakesANewTargetName) {
  dialogs_.files.push_back(dir_ + L"WIM\\Neu.wim");
  Get<ui::PickerEdit>(L"edtWIMFile").Browse();
  ASSERT_EQ(dialogs_.fileRequests.size(), 1u);
  EXPECT_FALSE(dialogs_.fileRequests[0].mustExist) << "the capture makes the file";
  EXPECT_EQ(Get<ui::PickerEdit>(L"edtWIMFile").Text(), dir_ + L"WIM\\Neu.wim");
  // The second field is the counterpart: the same kind of control, but its file is read, so here
  // the dialog must insist on an existing one.
  Get<ui::PickerEdit>(L"edtISOFolder").Browse();
  ASSERT_EQ(dialogs_.fileRequests.size(), 2u);
  EXPECT_TRUE(dialogs_.fileRequests[1].mustExist) << "an image to unpack must be there";
}

TEST_F(WimCaptureTest, TheSourceDriveListDrawsItsItemsOnButtonFaceIndented) {
  ui::DriveList& drives = Get<ui::DriveList>(L"drvSource");
  const HWND list = drives.Handle();
  // Without the owner-draw style the list would paint its items itself and not ask for them to be
  // drawn.
  EXPECT_NE(GetWindowLongPtrW(list, GWL_STYLE) & CBS_OWNERDRAWFIXED, 0);
  // (Wine reports the field's height from its font, so only the items' height is checked.)
  EXPECT_EQ(SendMessageW(list, CB_GETITEMHEIGHT, 0, 0), 19) << "the items";
  // Item 0 drawn into a bitmap of its own, as the list does when it paints.
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 120, 19);
  ReleaseDC(nullptr, screen);
  HGDIOBJ previous = SelectObject(dc, bitmap);
  // A new memory DC starts with the system font, so the list's own font is selected to draw the
  // text as it appears on screen.
  SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(list, WM_GETFONT, 0, 0)));
  // Item 0, drawn whole, with no state bits: not selected and not focused, so the background has
  // to be the button face and not the highlight colour.
  const DRAWITEMSTRUCT item{ODT_COMBOBOX, 0, 0, ODA_DRAWENTIRE, 0, list, dc, RECT{0, 0, 120, 19}, 0};
  ASSERT_TRUE(drives.OnDrawItem(item));
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  bool inMargin = false, text = false;
  // Columns 0 to 3 must all have the background colour, while one differing pixel in columns 4 to
  // 59 is enough to show that text was drawn.
  for (int y = 0; y < 19; ++y) {
    for (int x = 0; x < 4; ++x) inMargin = inMargin || GetPixel(dc, x, y) != face;
    for (int x = 4; x < 60; ++x) text = text || GetPixel(dc, x, y) != face;
  }
  EXPECT_EQ(GetPixel(dc, 1, 1), face);
  EXPECT_FALSE(inMargin) << "the text starts 4 pixels in";
  EXPECT_TRUE(text) << "the drive letter is drawn";
  // A bitmap cannot be deleted while it is selected into a DC, so the previous one goes back in
  // first.
  SelectObject(dc, previous);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

TEST_F(WimCaptureTest, StartsDismWithTheCaptureCommand) {
  SetText(L"edtWIMFile", L"D:\\WIM\\Captured.wim");
  Click(L"btnWimCapture");
  const auto started = Started();
  ASSERT_EQ(started.size(), 1u);
  // Just the end is compared, so it does not matter how the program's own path is written at the
  // front. The capture folder is the drive without a backslash.
  EXPECT_TRUE(started[0].commandLine.ends_with(
      L" /Capture-Image /imagefile:\"D:\\WIM\\Captured.wim\" /capturedir:C: /name:\"Win10\" /compress:maximum"))
      << testing::PrintToString(started[0].commandLine);
  EXPECT_EQ(Status(), L"Gestartet: " + DismFolder(true) + L"dism.exe");
  EXPECT_TRUE(CaptureEnabled());
  EXPECT_TRUE(dialogs_.messages.empty());
}

TEST_F(WimCaptureTest, EachCompressionChoiceReachesDism) {
  // Four choices map to three arguments: "ultra" is passed on as maximum, the same as "maximum".
  for (const auto& [choice, argument] : {std::pair{L"keine", L"none"}, std::pair{L"schnell", L"fast"},
                                         std::pair{L"maximum", L"maximum"}, std::pair{L"ultra", L"maximum"}}) {
    // Removes the record of the pass before. Otherwise Started would find that one at once and the
    // check could look at the wrong command line.
    DeleteFileW((DismFolder(true) + L"dism.exe.record").c_str());
    Get<ui::ComboBox>(L"ComboBox1").SetText(choice);
    Click(L"btnWimCapture");
    const auto started = Started();
    ASSERT_EQ(started.size(), 1u);
    EXPECT_TRUE(started[0].commandLine.ends_with(std::wstring(L"/compress:") + argument)) << choice;
  }
}

TEST_F(WimCaptureTest, ChecksInOrderAndTheButtonIsEnabledAfterEveryPath) {
  // The rows keep the order of the checks: with both fields empty the name is the one reported.
  // Quotation marks are refused because both values are put between quotation marks on the command
  // line: the name in the third row would give /name:"Win" /x "" and so add a switch of its own.
  const struct {
    const char* name;
    std::wstring nameText, target, message;
  } cases[] = {
      {"both empty: the name first", L"", L"", L"Fehler: \"Name\" darf nicht leer sein Abbruch."},
      {"target empty", L"Win10", L"", L"Fehler: \"Ziel-Wim\" darf nicht leer sein Abbruch."},
      {"quotation mark in the name", L"Win\" /x \"", L"D:\\a.wim",
       L"Fehler: \"Name\" darf keine Anführungszeichen enthalten. Abbruch."},
      {"quotation mark in the target", L"Win10", L"D:\\a.wim\" /x",
       L"Fehler: \"Ziel-Wim\" darf keine Anführungszeichen enthalten. Abbruch."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dialogs_.messages.clear();
    SetText(L"edtName", c.nameText);
    SetText(L"edtWIMFile", c.target);
    Click(L"btnWimCapture");
    EXPECT_EQ(MessageTexts(), std::vector<std::wstring>{c.message});
    EXPECT_TRUE(CaptureEnabled());
  }
  EXPECT_TRUE(ReadRecords(DismFolder(true) + L"dism.exe").empty());
}

TEST_F(WimCaptureTest, NoDriveSelectedIsRefusedAndDismDoesNotStart) {
  // Index -1 clears the selection. The check that follows makes sure the list really reads as no
  // drive, so the refusal below has that cause.
  Get<ui::DriveList>(L"drvSource").SetItemIndex(-1);
  ASSERT_EQ(Get<ui::DriveList>(L"drvSource").Drive(), L'\0');
  SetText(L"edtWIMFile", L"D:\\WIM\\Captured.wim");
  Click(L"btnWimCapture");
  EXPECT_EQ(MessageTexts(), std::vector<std::wstring>{L"Fehler: Kein Laufwerk ausgewählt."});
  EXPECT_TRUE(CaptureEnabled());
  EXPECT_TRUE(ReadRecords(DismFolder(true) + L"dism.exe").empty());
}

TEST_F(WimCaptureTest, BlankNameAndTrailingBlankTarget) {
  const std::wstring target = dir_ + L"WIM\\Captured.wim";
  WriteFileBytes(target, "old");
  // Blanks alone are not refused as an empty name; they reach DISM as an empty one, as the last
  // part of this test shows.
  SetText(L"edtName", L"   ");
  SetText(L"edtWIMFile", target + L" ");
  dialogs_.answers = {MsgResult::Cancel};
  Click(L"btnWimCapture");
  ASSERT_EQ(dialogs_.messages.size(), 1u);
  // There are two blanks before "ist": the one typed after the target and the one in the message.
  // The question shows the text as typed, while the existing file was still found.
  EXPECT_EQ(dialogs_.messages[0].text, L"Die Datei " + target + L"  ist bereits vorhenden\rDie Datei wird überschrieben.");
  EXPECT_EQ(dialogs_.messages[0].buttons, platform::MsgButtons::OkCancel);
  EXPECT_TRUE(CaptureEnabled());
  EXPECT_TRUE(ReadRecords(DismFolder(true) + L"dism.exe").empty());

  // The same fields again, now with the overwrite confirmed. The first click started nothing, so
  // exactly one record is expected.
  dialogs_.answers = {MsgResult::Ok};
  Click(L"btnWimCapture");
  const auto started = Started();
  ASSERT_EQ(started.size(), 1u);
  // The blank after the closing quotation mark belongs to the search: it proves that the path ends
  // right there, with the typed blank removed.
  EXPECT_NE(started[0].commandLine.find(L"/imagefile:\"" + target + L"\" "), std::wstring::npos);
  EXPECT_NE(started[0].commandLine.find(L"/name:\"\" "), std::wstring::npos);
  EXPECT_TRUE(CaptureEnabled());
}

// ---- wimmount and Easy-DISM

TEST_F(ImagingTest, WimmountOn64BitStartsTheInstallerElevatedThenTheBox) {
  InstallDownloader("amd64");
  InstallDism(true);
  InstallStandin(DismFolder(true) + L"WimMountInstall.exe");
  Click(L"btnWimmount");
  // On 64-bit Windows the box can come while the installer is still running, so its record is
  // waited for afterwards.
  EXPECT_EQ(MessageTexts(), std::vector<std::wstring>{L"Info: wimmount.sys installiert"});
  EXPECT_EQ(dialogs_.messages[0].kind, platform::MsgKind::Information);
  ASSERT_TRUE(WaitForRecords(DismFolder(true) + L"WimMountInstall.exe", 1));
  const auto record = ReadRecords(DismFolder(true) + L"WimMountInstall.exe")[0];
  EXPECT_TRUE(record.commandLine.ends_with(L" /install"));
  EXPECT_EQ(record.folder + L"\\", DismFolder(true));
}

TEST_F(ImagingTest, WimmountBoxOnlyAfterAStartTheShellAccepted) {
  InstallDownloader("amd64");
  InstallDism(true);
  // The file exists but cannot be run, so the start itself fails. That must give the error in the
  // status line and no message of success.
  WriteFileBytes(DismFolder(true) + L"WimMountInstall.exe", "not a program");
  Click(L"btnWimmount");
  EXPECT_TRUE(dialogs_.messages.empty());
  EXPECT_EQ(Status(), L"Fehler: " + DismFolder(true) + L"WimMountInstall.exe");

  DeleteFileW((DismFolder(true) + L"WimMountInstall.exe").c_str());
  Click(L"btnWimmount");
  EXPECT_TRUE(dialogs_.messages.empty()) << "a missing installer ends silently";
}

TEST_F(ImagingTest, WimmountOn32BitWaitsForTheInstaller) {
  platform::SetIs64BitWindowsForTesting(false);
  InstallDownloader("x86");
  InstallDism(false);
  // The installer sleeps for 700 ms and then writes fertig.txt. The hook looks for that file at
  // the moment the box is shown, so a box that did not wait for the installer would find it
  // missing.
  InstallStandin(DismFolder(false) + L"WimMountInstall.exe", "sleep 700\nfile fertig.txt\n");
  bool installerEndedFirst = false;
  dialogs_.onMessage = [&] { installerEndedFirst = Exists(DismFolder(false) + L"fertig.txt"); };
  Click(L"btnWimmount");
  EXPECT_EQ(MessageTexts(), std::vector<std::wstring>{L"Info: wimmount.sys installiert"});
  EXPECT_TRUE(installerEndedFirst);
  // Read without waiting: here the installer has ended before the click returns, so its record
  // must already be there.
  const auto record = ReadRecords(DismFolder(false) + L"WimMountInstall.exe").at(0);
  EXPECT_EQ(record.commandLine, DismFolder(false) + L"WimMountInstall.exe /install");
}

TEST_F(ImagingTest, EasyDismGetsItsCopyOnceAndStarts) {
  InstallDownloader("amd64");
  InstallDism(true);
  InstallStandin(DismFolder(true) + L"WimMountInstall.exe");
  MakeFolders(dir_ + L"Tools\\EasyDism");
  InstallStandin(dir_ + L"Tools\\EasyDism\\Easy_DISM_x64.exe");
  Click(L"btnEasyDism");
  // The first click fills this folder from the fetched DISM folder, both programs included, before
  // Easy-DISM is started.
  const std::wstring copy = dir_ + L"Tools\\EasyDism\\DISM\\";
  EXPECT_TRUE(Exists(copy + L"dism.exe"));
  EXPECT_TRUE(Exists(copy + L"WimMountInstall.exe"));
  EXPECT_EQ(Status(), L"Gestartet: " + dir_ + L"Tools\\EasyDism\\Easy_DISM_x64.exe");
  ASSERT_TRUE(WaitForRecords(dir_ + L"Tools\\EasyDism\\Easy_DISM_x64.exe", 1));
  EXPECT_EQ(ReadRecords(dir_ + L"Tools\\EasyDism\\Easy_DISM_x64.exe")[0].folder + L"\\", dir_ + L"Tools\\EasyDism\\");

  // Other contents mark the existing copy; copying again would replace them.
  WriteFileBytes(copy + L"dism.exe", "the copy");
  Click(L"btnEasyDism");
  EXPECT_EQ(ReadFileBytes(copy + L"dism.exe"), "the copy") << "no second copy";
  EXPECT_TRUE(dialogs_.messages.empty());
}

TEST_F(ImagingTest, EasyDismBoxes) {
  // Easy-DISM has its DISM copy already, yet the missing downloader still stops it. The empty
  // status line shows that no start was attempted.
  InstallDism(true);
  MakeFolders(dir_ + L"Tools\\EasyDism\\DISM");
  WriteFileBytes(dir_ + L"Tools\\EasyDism\\DISM\\dism.exe", "copy");
  Click(L"btnEasyDism");
  EXPECT_EQ(MessageTexts(), std::vector<std::wstring>{imaging::DownloaderMissingMessage(dir_)});
  EXPECT_EQ(Status(), L"") << "Easy-DISM not started";

  testing_support::DeleteTree(dir_ + L"Tools\\EasyDism");
  InstallDownloader("amd64");
  dialogs_.messages.clear();
  Click(L"btnEasyDism");  // Tools\EasyDism is missing, so its DISM folder cannot be made
  EXPECT_EQ(MessageTexts(), std::vector<std::wstring>{L"Fehler: Ordner " + dir_ +
                                                       L"Tools\\EasyDism\\DISM ist nicht vorhanden. Abbruch"});
}

// ---- VHD script

class VhdTest : public ImagingTest {
 protected:
  // Splits the file at each CR LF and turns the lines from the system's ANSI code page into wide
  // text. A last line without CR LF becomes a marker text, so that it cannot match the expected
  // list: "a", CR LF, "b" gives "a" and the marker.
  std::vector<std::wstring> BatchLines() {
    const std::string bytes = ReadFileBytes(dir_ + L"VHD.bat");
    std::vector<std::wstring> lines;
    size_t start = 0;
    while (start < bytes.size()) {
      const size_t end = bytes.find("\r\n", start);
      if (end == std::string::npos) {
        lines.push_back(L"<no CR LF at the end>");
        break;
      }
      const std::string line = bytes.substr(start, end - start);
      // One wide character per byte is the most the conversion can need; the string is then cut to
      // the count it returns. An empty line has length zero, for which the call returns 0, and
      // stays empty.
      std::wstring wide(line.size(), L'\0');
      wide.resize(static_cast<size_t>(MultiByteToWideChar(CP_ACP, 0, line.data(), static_cast<int>(line.size()),
                                                          wide.data(), static_cast<int>(wide.size()))));
      lines.push_back(wide);
      start = end + 2;
    }
    return lines;
  }
};

TEST_F(VhdTest, DefaultsWriteTheBatchFileAndShowItInExplorer) {
  std::vector<platform::ShellOpenCall> calls;
  // Collects the shell calls, so the test can compare the program, its parameters and the owner
  // window.
  platform::SetShellOpenRecorder([&calls](const platform::ShellOpenCall& call) { calls.push_back(call); });
  Click(L"btnCreateVHD");
  // The batch file gets just the name out of the target C:\Win10.vhdx. The drive appears in the
  // box instead, which says where to copy the file.
  EXPECT_EQ(BatchLines(), ExpectedVhdLines(L"Win10.vhdx", L"25000", L"EXPANDABLE"));
  EXPECT_EQ(Status(), dir_ + L"VHD.bat erstellt");
  EXPECT_EQ(MessageTexts(), std::vector<std::wstring>{L"Info: \"" + dir_ +
                                                       L"VHD.bat\" erstellt. Kopieren Sie die Datei auf Laufwerk C:\\"});
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].file, L"explorer.exe");
  EXPECT_EQ(calls[0].parameters, L"/e,/select,\"" + dir_ + L"VHD.bat\"");
  EXPECT_EQ(calls[0].owner, form_->Handle());
  EXPECT_TRUE(Get<ui::Button>(L"btnCreateVHD").Enabled());
}

TEST_F(VhdTest, FixedDiskOnAnotherDriveReplacesTheFileAndTrimsTheTarget) {
  platform::SetShellOpenRecorder([](const platform::ShellOpenCall&) {});
  // Writes the file once with the default values, so the comparison further down shows that the
  // second click replaces it and does not append.
  Click(L"btnCreateVHD");
  SetText(L"edtVHDTarget", L"  D:\\VMs\\Test.vhd ");
  // A real button click, so that the radio group itself takes the mark off the other choice, which
  // the last line checks.
  SendMessageW(Get<ui::Control>(L"rdFixed").Handle(), BM_CLICK, 0, 0);
  Click(L"btnCreateVHD");
  // The blanks are removed in the field too, not just in the value that goes into the batch file.
  EXPECT_EQ(Get<ui::Control>(L"edtVHDTarget").Text(), L"D:\\VMs\\Test.vhd");
  EXPECT_EQ(BatchLines(), ExpectedVhdLines(L"Test.vhd", L"25000", L"FIXED"));
  EXPECT_TRUE(dialogs_.messages.back().text.ends_with(L"Laufwerk D:\\"));
  EXPECT_FALSE(Get<ui::RadioButton>(L"rdDynamic").Checked());
}

TEST_F(VhdTest, NothingThatCouldAddCommandsIsWritten) {
  // Each row has one bad field, so its message shows which check refused it. In a batch file &
  // starts another command, %PATH% is replaced by its value, and a blank, comma, semicolon or
  // equals sign separates arguments. The escape in the last row ends after fc, since r is not a
  // hexadecimal digit.
  const struct {
    const char* name;
    std::wstring size, target, message;
  } cases[] = {
      {"size with a command", L"25000 & del /q C:\\*", L"C:\\Win10.vhdx",
       L"Fehler: Die Größe muss eine ganze Zahl (MB) sein."},
      {"size zero", L"0", L"C:\\Win10.vhdx", L"Fehler: Die Größe muss eine ganze Zahl (MB) sein."},
      {"empty size", L"", L"C:\\Win10.vhdx", L"Fehler: Die Größe muss eine ganze Zahl (MB) sein."},
      {"name with a command", L"25000", L"C:\\a.vhdx & calc", L"Fehler: Ungültiger Dateiname für die VHD-Datei."},
      {"name with a variable", L"25000", L"C:\\%PATH%.vhdx", L"Fehler: Ungültiger Dateiname für die VHD-Datei."},
      {"no name", L"25000", L"C:\\", L"Fehler: Ungültiger Dateiname für die VHD-Datei."},
      {"a command after a blank", L"25000", L"C:\\windows echo X", L"Fehler: Ungültiger Dateiname für die VHD-Datei."},
      {"a blank in the name", L"25000", L"C:\\Win 10.vhdx", L"Fehler: Ungültiger Dateiname für die VHD-Datei."},
      {"a comma", L"25000", L"C:\\a,b.vhdx", L"Fehler: Ungültiger Dateiname für die VHD-Datei."},
      {"a semicolon", L"25000", L"C:\\a;b.vhdx", L"Fehler: Ungültiger Dateiname für die VHD-Datei."},
      {"an equals sign", L"25000", L"C:\\a=b.vhdx", L"Fehler: Ungültiger Dateiname für die VHD-Datei."},
      {"a letter outside ASCII", L"25000", L"C:\\B\x00fcro.vhdx", L"Fehler: Ungültiger Dateiname für die VHD-Datei."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dialogs_.messages.clear();
    SetText(L"edtVHDSize", c.size);
    SetText(L"edtVHDTarget", c.target);
    Click(L"btnCreateVHD");
    EXPECT_EQ(MessageTexts(), std::vector<std::wstring>{c.message});
    // The check comes before any writing: not even a partial batch file may be left behind.
    EXPECT_FALSE(Exists(dir_ + L"VHD.bat"));
    EXPECT_TRUE(Get<ui::Button>(L"btnCreateVHD").Enabled());
  }
  EXPECT_EQ(Status(), L"");
}

TEST_F(VhdTest, SaveDialogChoosesANewTarget) {
  // One answer for each of the three clicks below: cancelled, a file that exists, and a new name.
  // The first two must leave the target as it was.
  dialogs_.files = {std::nullopt, dir_ + L"vorhanden.vhdx", std::optional<std::wstring>(L"E:\\Neu.vhdx")};
  WriteFileBytes(dir_ + L"vorhanden.vhdx", "x");
  Click(L"btnSaveVHD");
  EXPECT_EQ(Get<ui::Control>(L"edtVHDTarget").Text(), L"C:\\Win10.vhdx") << "cancelled";
  Click(L"btnSaveVHD");
  EXPECT_EQ(MessageTexts(), std::vector<std::wstring>{L"Die Datei existiert bereits. Löschen Sie die Datei zuerst."});
  EXPECT_EQ(Get<ui::Control>(L"edtVHDTarget").Text(), L"C:\\Win10.vhdx");
  Click(L"btnSaveVHD");
  EXPECT_EQ(Get<ui::Control>(L"edtVHDTarget").Text(), L"E:\\Neu.vhdx");
  ASSERT_EQ(dialogs_.fileRequests.size(), 3u);
  EXPECT_EQ(dialogs_.fileRequests[0].initialPath, L"C:\\");
  EXPECT_EQ(dialogs_.fileRequests[0].filter,
            L"VHDX-Datei (*.vhdx)|*.vhdx|VHD-Datei (*.vhd)|*.vhd|Alle Dateien (*.*)|*.*");
}

// ---- Windows Update repair

TEST_F(ImagingTest, UpdateRepairNeedsItsScript) {
  // A text set beforehand shows that the refusal leaves the status line alone, which an empty line
  // could not tell from one that was cleared.
  form_->StatusBar().SetText(L"vorher");
  Click(L"btnUpdateRepair");
  EXPECT_EQ(MessageTexts(),
            std::vector<std::wstring>{dir_ + L"Tools\\ResetWUEng\\ResetWUEng.cmd ist nicht vorhanden. Abbruch!"});
  EXPECT_EQ(Status(), L"vorher");
}

TEST_F(ImagingTest, UpdateRepairRunsTheScriptInItsFolder) {
  const std::wstring folder = dir_ + L"Tools\\ResetWUEng\\";
  MakeFolders(dir_ + L"Tools\\ResetWUEng");
  InstallStandin(folder + L"probe.exe");
  // The script calls probe.exe without a path, so it is found through the current folder. If
  // cmd.exe were started elsewhere, no record would appear.
  WriteFileBytes(folder + L"ResetWUEng.cmd", "@echo off\r\nprobe.exe %1\r\n");
  Click(L"btnUpdateRepair");
  EXPECT_EQ(Status(), L"Gestartet: cmd.exe");
  ASSERT_TRUE(WaitForRecords(folder + L"probe.exe", 1)) << "the script ran, in its own folder";
  EXPECT_EQ(ReadRecords(folder + L"probe.exe")[0].folder + L"\\", folder);
  EXPECT_TRUE(dialogs_.messages.empty());
}


// ---- Closing the window while a handler runs

TEST_F(ImagingTest, CloseDuringTheDownloadEndsTheHandlerWithoutQuestionOrCapture) {
  MakeFolders(dir_ + L"Tools\\GetWaikTools");
  // The 1500 ms keep the downloader running while the close arrives. Afterwards it does deliver a
  // dism.exe, so a handler that simply carried on would have all it needs to capture.
  InstallStandin(Downloader(), "sleep 1500\nmkdir ADK_6\\amd64\\Dism\ncopyself ADK_6\\amd64\\Dism\\dism.exe\n");
  const std::wstring target = dir_ + L"WIM\\Captured.wim";
  // An existing target would bring up the overwrite question, so its absence below shows that the
  // handler stopped before that point.
  WriteFileBytes(target, "earlier image");
  SetText(L"edtWIMFile", target);
  HWND window = form_->Handle();
  // A real question box runs a message loop of its own, which takes a posted close too.
  bool quitSeen = false;
  // Pump stands on the left so that it runs every time; the other way round, an earlier quit would
  // keep it from being called. The flag keeps a quit message that this hook has already taken out
  // of the queue.
  dialogs_.onMessage = [&quitSeen] { quitSeen = testing_support::Pump() || quitSeen; };
  dialogs_.answers = {MsgResult::Yes};
  // The downloader's record is the sign that it is running, so the close falls into the download
  // and not before it.
  testing_support::WhenTrue([this] { return !ReadRecords(Downloader()).empty(); },
                            [window] { PostMessageW(window, WM_CLOSE, 0, 0); });
  // Sent directly with no Pump afterwards, so that the next checks see the state between the
  // handler's return and the delayed end of the program.
  SendMessageW(Get<ui::Control>(L"btnWimCapture").Handle(), BM_CLICK, 0, 0);

  ASSERT_TRUE(IsWindow(window)) << "nothing is destroyed under the handler";
  EXPECT_EQ(MessageTexts(), std::vector<std::wstring>{imaging::kAskDownload}) << "no overwrite question";
  EXPECT_EQ(form_->StatusBar().Text(), L"Das Programm wird nach dem Ende des Vorgangs beendet.") << "no capture start";
  EXPECT_TRUE(ReadRecords(DismFolder(true) + L"dism.exe").empty());
  // The quit message may have been taken by the hook already, hence both sources. Pump is called
  // first in any case, since it carries out the close that was put off.
  EXPECT_TRUE(testing_support::Pump() || quitSeen) << "the program ends once the handler has returned";
  EXPECT_FALSE(IsWindow(window));
  // Looked at once more, because the messages just run could also have started a capture.
  EXPECT_TRUE(ReadRecords(DismFolder(true) + L"dism.exe").empty());
  EXPECT_EQ(ReadFileBytes(target), "earlier image");
  EXPECT_TRUE(Exists(SettingsPath()));
}

TEST_F(WimCaptureTest, ARelativeTargetIsCheckedAndPassedAsOneFullPath) {
  wchar_t before[MAX_PATH] = {};
  GetCurrentDirectoryW(MAX_PATH, before);
  // A relative path is resolved against the current folder, so the test makes its own folder the
  // current one.
  ASSERT_TRUE(SetCurrentDirectoryW(dir_.c_str()));
  WriteFileBytes(dir_ + L"WIM\\alt.wim", "earlier image");
  SetText(L"edtWIMFile", L"WIM\\alt.wim");
  dialogs_.answers = {MsgResult::Ok};
  Click(L"btnWimCapture");
  // Set back before the first check that can leave the test: the current folder belongs to the
  // whole process, and a folder that is still current cannot be deleted at tear-down.
  SetCurrentDirectoryW(before);
  ASSERT_EQ(MessageTexts(), std::vector<std::wstring>{imaging::OverwriteQuestion(L"WIM\\alt.wim")})
      << "the existing file was found; the question shows the text as typed";
  ASSERT_TRUE(WaitForRecords(DismFolder(true) + L"dism.exe", 1));
  const std::wstring command = ReadRecords(DismFolder(true) + L"dism.exe")[0].commandLine;
  // DISM gets the full path, so it writes to the very file that the question was about, whatever
  // folder it is started in.
  EXPECT_NE(command.find(L"/imagefile:\"" + dir_ + L"WIM\\alt.wim\""), std::wstring::npos) << command;
}

}  // namespace
