// The utility buttons start their programs elevated in their folders; the link labels open
// their pages; "Hilfe" opens the help page beside the program.
#include "platform/shell.h"
#include "platform/system_info.h"
#include "window/media_fixture.h"

namespace {

using testing_support::InstallStandin;
using testing_support::MediaTest;
using testing_support::ReadRecords;
using testing_support::WaitForRecords;

// One launcher: the control to press, then program and start folder for 64-bit and 32-bit Windows,
// all relative to dir_.
struct Row {
  const wchar_t* control;
  const wchar_t* program64;
  const wchar_t* program32;
  // Kept apart from the program path, as the folder a launcher starts in is not derived from it. A
  // closing backslash is optional; bntISODownloader has none.
  const wchar_t* folder64;
  const wchar_t* folder32;
};

// Most rows repeat the same values for both builds. The program differs for btnBootIce,
// btnWinNTSetup and Button6, and of these Button6 also changes its folder.
const Row kRows[] = {
    {L"btnRufus", L"Tools\\Rufus\\rufus.exe", L"Tools\\Rufus\\rufus.exe", L"Tools\\Rufus\\", L"Tools\\Rufus\\"},
    {L"btnRmPrep", L"Tools\\RMPrepUSB\\RMPREPUSB.exe", L"Tools\\RMPrepUSB\\RMPREPUSB.exe", L"Tools\\RMPrepUSB\\",
     L"Tools\\RMPrepUSB\\"},
    {L"Button4", L"Tools\\RMPrepUSB\\RMPREPUSB.exe", L"Tools\\RMPrepUSB\\RMPREPUSB.exe", L"Tools\\RMPrepUSB\\",
     L"Tools\\RMPrepUSB\\"},
    {L"btnYumi", L"Tools\\Yumi\\YUMI-2.0.5.0.exe", L"Tools\\Yumi\\YUMI-2.0.5.0.exe", L"Tools\\Yumi\\", L"Tools\\Yumi\\"},
    {L"btnYumiUEFI", L"Tools\\Yumi\\YUMI-UEFI-0.0.0.5.exe", L"Tools\\Yumi\\YUMI-UEFI-0.0.0.5.exe", L"Tools\\Yumi\\",
     L"Tools\\Yumi\\"},
    {L"btnEasy", L"Tools\\Easy2Boot_v1.96.exe", L"Tools\\Easy2Boot_v1.96.exe", L"Tools\\", L"Tools\\"},
    {L"btnESDFileConverter", L"Tools\\ESDFileConverter\\ESDFileConverter.exe",
     L"Tools\\ESDFileConverter\\ESDFileConverter.exe", L"Tools\\ESDFileConverter\\", L"Tools\\ESDFileConverter\\"},
    {L"btnBootIce", L"Tools\\BootIce\\BOOTICEx64.exe", L"Tools\\BootIce\\BOOTICEx86.exe", L"Tools\\BootIce\\",
     L"Tools\\BootIce\\"},
    {L"btnWinNTSetup", L"Tools\\WinNTSetup3\\WinNTSetup_x64.exe", L"Tools\\WinNTSetup3\\WinNTSetup_x86.exe",
     L"Tools\\BootIce\\", L"Tools\\BootIce\\"},
    {L"btnDoubleDriver", L"Tools\\DoubleDriver\\dd.exe", L"Tools\\DoubleDriver\\dd.exe", L"Tools\\DoubleDriver\\",
     L"Tools\\DoubleDriver\\"},
    {L"btnDriverBackup", L"Tools\\DriverBackup\\DrvBK.exe", L"Tools\\DriverBackup\\DrvBK.exe", L"Tools\\DriverBackup\\",
     L"Tools\\DriverBackup\\"},
    {L"bntISODownloader", L"Tools\\WinISO\\Windows ISO Downloader.exe", L"Tools\\WinISO\\Windows ISO Downloader.exe",
     L"Tools\\WinISO", L"Tools\\WinISO"},
    {L"JvLinkLabel3", L"Tools\\adksetup.exe", L"Tools\\adksetup.exe", L"Tools\\", L"Tools\\"},
    {L"Button1", L"Tools\\wsusoffline\\UpdateGenerator.exe", L"Tools\\wsusoffline\\UpdateGenerator.exe",
     L"Tools\\wsusoffline\\", L"Tools\\wsusoffline\\"},
    {L"Button2", L"Tools\\WHDownloader\\WHDownloader.exe", L"Tools\\WHDownloader\\WHDownloader.exe",
     L"Tools\\WHDownloader\\", L"Tools\\WHDownloader\\"},
    {L"Button6", L"Tools\\NTLite\\64-Bit\\NTLite.exe", L"Tools\\NTLite\\32-Bit\\NTLite.exe", L"Tools\\NTLite\\64-Bit\\",
     L"Tools\\NTLite\\32-Bit\\"},
};

class LauncherPagesTest : public MediaTest {
 protected:
  // Runs after a failed ASSERT as well, so neither the chosen Windows build nor a recorder reaches
  // the next test. The overrides go before the base class takes the fixture down.
  void TearDown() override {
    platform::SetIs64BitWindowsForTesting(std::nullopt);
    platform::SetShellOpenRecorder(nullptr);
    MediaTest::TearDown();
  }
  void Press(const wchar_t* control) {
    // Link labels and buttons are clicked in different ways; JvLinkLabel3 stands in the table
    // among the buttons. A name that Find does not know gives null in the cast and is passed on to
    // Click.
    if (auto* link = dynamic_cast<ui::LinkLabel*>(form_->Controls().Find(control))) link->Click();
    else Click(control);
    // Lets messages posted by the click be handled before the caller looks at the status bar.
    testing_support::Pump();
  }
};

TEST_F(LauncherPagesTest, EachButtonStartsItsProgramInItsFolderOnBothBuilds) {
  for (bool is64Bit : {true, false}) {
    platform::SetIs64BitWindowsForTesting(is64Bit);
    for (const Row& row : kRows) {
      // Joined without a separator, so dir_ has to end in a backslash.
      const std::wstring program = dir_ + (is64Bit ? row.program64 : row.program32);
      const std::wstring folder = dir_ + (is64Bit ? row.folder64 : row.folder32);
      SCOPED_TRACE(testing::Message() << (is64Bit ? "64-bit " : "32-bit ") << testing::PrintToString(program));
      // Cuts the file name off at the last backslash, so Tools\Rufus\rufus.exe leaves Tools\Rufus.
      testing_support::MakeFolders(program.substr(0, program.find_last_of(L'\\')));
      // Made separately because a row's start folder may be another one than that of its program.
      testing_support::MakeFolders(folder);
      InstallStandin(program);
      Press(row.control);
      EXPECT_EQ(Status(), L"Gestartet: " + program);
      ASSERT_TRUE(WaitForRecords(program, 1));
      std::wstring recorded = ReadRecords(program)[0].folder;
      std::wstring expected = folder;
      if (!expected.empty() && expected.back() == L'\\') expected.pop_back();
      EXPECT_EQ(recorded, expected);
      // Two rows, btnRmPrep and Button4, start the same program, and most programs come round
      // again for the other build. An old record would satisfy the next wait before the new
      // process had written its own.
      DeleteFileW((program + L".record").c_str());
    }
  }
  EXPECT_TRUE(dialogs_.messages.empty());
}

TEST_F(LauncherPagesTest, WithoutToolsEveryLauncherReportsItsPath) {
  // Takes away all programs of the table at once, as their paths all lie below Tools.
  testing_support::DeleteTree(dir_ + L"Tools");
  platform::SetIs64BitWindowsForTesting(true);
  for (const Row& row : kRows) {
    Press(row.control);
    // The build is fixed to 64-bit above, so program64 is the path to expect. A failed start is
    // reported in the status bar, and no message box may appear.
    EXPECT_EQ(Status(), L"Fehler: " + dir_ + row.program64);
  }
  EXPECT_TRUE(dialogs_.messages.empty());
  ClickMenu(1);
  EXPECT_EQ(form_->PageControl1().ActivePageIndex(), 1) << "the window stays usable";
}

TEST_F(LauncherPagesTest, WebLinksOpenTheirPagesAndChangeNothingElse) {
  std::vector<platform::ShellOpenCall> calls;
  // Stays in place for the help calls further down too, so their counts build on those of the
  // links.
  platform::SetShellOpenRecorder([&calls](const platform::ShellOpenCall& call) { calls.push_back(call); });
  // A text that no launcher writes; if it is still there after the clicks, the links left the
  // status bar alone.
  form_->StatusBar().SetText(L"unverändert");
  ClickMenu(4);
  const struct {
    const wchar_t* control;
    const wchar_t* address;
  } links[] = {
      {L"JvLinkLabel10", L"https://www.microsoft.com/de-de/software-download/windows11"},
      {L"JvLinkLabel9", L"https://www.microsoft.com/de-de/software-download/windows10"},
      {L"JvLinkLabel7", L"https://www.microsoft.com/de-de/software-download/windows8"},
      {L"JvLinkLabel8", L"https://www.microsoft.com/de-de/evalcenter/evaluate-windows-8-1-enterprise"},
      {L"JvLinkLabel4",
       L"https://www.heidoc.net/joomla/technology-science/microsoft/67-microsoft-windows-and-office-iso-download-tool"},
      {L"JvLinkLabel5", L"https://learn.microsoft.com/de-de/windows-hardware/get-started/adk-install"},
      {L"JvLinkLabel2", L"https://www.microsoft.com/en-us/download/details.aspx?id=54259"},
  };
  // All links are pressed first. Call i can be matched with links[i] only if each press made
  // exactly one call, hence the size check before the comparison.
  for (const auto& link : links) Press(link.control);
  ASSERT_EQ(calls.size(), std::size(links));
  for (size_t i = 0; i < calls.size(); ++i) {
    EXPECT_EQ(calls[i].file, links[i].address);
    EXPECT_EQ(calls[i].verb, L"open");
    EXPECT_EQ(calls[i].show, SW_SHOW);
    EXPECT_EQ(calls[i].owner, nullptr);
    EXPECT_EQ(calls[i].parameters, L"");
  }
  EXPECT_EQ(Status(), L"unverändert");
  EXPECT_EQ(form_->PageControl1().ActivePageIndex(), 4);

  // The help label goes through the same recorder: with seven links above, this is call eight.
  Press(L"JvLinkLabel6");
  ASSERT_EQ(calls.size(), std::size(links) + 1);
  EXPECT_EQ(calls.back().file, dir_ + L"Hilfe.html");

  // F1 on a control of any page opens the same help, once (the page on show: a key for a
  // page out of sight is dropped).
  form_->ShowPage(host::MainPage::Prepare);
  for (const wchar_t* focused : {L"btnStart", L"edtVHDSize"}) {
    // The field sits on a Tools sub-page, which has to be on show before its control can take the
    // focus.
    if (std::wstring_view(focused) == L"edtVHDSize") form_->OpenToolsLink(L"VHD");
    const HWND control = Get<ui::Control>(focused).Handle();
    SetFocus(control);
    // Posted and not sent: a sent message would go straight to the control's window procedure and
    // pass by the message loop, where F1 is to be seen.
    PostMessageW(control, WM_KEYDOWN, VK_F1, 0);  // as the keyboard does
    form_->ProcessMessages();                     // through the program's own message loop
  }
  // Seven links, one click on the help label and two F1 keys make ten calls; a key handled twice
  // would show up here.
  ASSERT_EQ(calls.size(), std::size(links) + 3);
  EXPECT_EQ(calls[calls.size() - 2].file, dir_ + L"Hilfe.html");
  EXPECT_EQ(calls.back().file, dir_ + L"Hilfe.html");
}

// The shell itself, where no program is registered for .html files (the test prefix runs
// without Wine's HTML engine, which would register one): the error box names the file and why.
TEST_F(LauncherPagesTest, HelpThatCannotBeOpenedSaysWhichFileAndWhy) {
  HKEY html = nullptr;
  // The key existing at all is taken as a sign of a registered program. It is closed before the
  // skip, because GTEST_SKIP leaves the function.
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, L".html", 0, KEY_READ, &html) == ERROR_SUCCESS) {
    RegCloseKey(html);
    GTEST_SKIP() << "a program is registered for .html here; the shell would start it";
  }
  const std::wstring help = dir_ + L"Hilfe.html";
  // The two cases differ in whether the help file exists, and so in the reason that ends the
  // message.
  const struct {
    const char* name;
    bool there;
    std::wstring reason;
  } cases[] = {
      {"no program for .html", true,
       L"Für .html-Dateien ist kein Programm eingetragen. Öffnen Sie die Datei in einem Webbrowser."},
      {"the file missing", false, L"Die Datei wurde nicht gefunden."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Sets up the state for each case anew, so the cases do not depend on what the fixture put in
    // the folder.
    if (c.there) testing_support::WriteFileBytes(help, "<html></html>");
    else DeleteFileW(help.c_str());
    // Cleared for each case, otherwise the second one would count four boxes and compare the first
    // case's texts.
    dialogs_.messages.clear();
    Press(L"JvLinkLabel6");
    // F1, as the keyboard gives it, on a control of the page in view.
    const HWND control = Get<ui::Control>(L"btnStart").Handle();
    // Has to come before SetFocus, as a window on a hidden page is no place for the key.
    form_->ShowPage(host::MainPage::Prepare);
    SetFocus(control);
    PostMessageW(control, WM_KEYDOWN, VK_F1, 0);
    form_->ProcessMessages();
    const std::wstring expected = L"Fehler: Die Hilfe " + help + L" lässt sich nicht öffnen. " + c.reason;
    // Both ways to the help must report alike, so the loop compares each box with the same text
    // and kind.
    ASSERT_EQ(dialogs_.messages.size(), 2u) << "one box for the link, one for F1";
    for (const auto& shown : dialogs_.messages) {
      EXPECT_EQ(shown.text, expected);
      EXPECT_EQ(shown.kind, platform::MsgKind::Error);
    }
  }
}

TEST_F(LauncherPagesTest, DownloadsHasTwoButtonTabs) {
  ui::PageControl& pages = Get<ui::PageControl>(L"PageControl3");
  ASSERT_EQ(pages.PageCount(), 2u);
  EXPECT_EQ(pages.Page(0).Caption(), L"Windows-Downloads");
  EXPECT_EQ(pages.Page(1).Caption(), L"Tools-Download");
  EXPECT_EQ(pages.ActivePageIndex(), 0);
  // A window counts as visible only when all its parents are, so the Downloads page itself must be
  // on show before its links can be checked.
  ClickMenu(4);
  EXPECT_TRUE(IsWindowVisible(Get<ui::Control>(L"JvLinkLabel9").Handle()));
  EXPECT_TRUE(IsWindowVisible(Get<ui::Control>(L"JvLinkLabel10").Handle()));
  // Lies on the second tab, so it is hidden first and appears after the switch below; the two
  // checks together show that the tabs really change what is seen.
  EXPECT_FALSE(IsWindowVisible(Get<ui::Control>(L"JvLinkLabel3").Handle()));
  pages.SetActivePageIndex(1);
  EXPECT_TRUE(IsWindowVisible(Get<ui::Control>(L"JvLinkLabel3").Handle()));
}

}  // namespace
