// The Tools sub-page "Installations-Stick schreiben" with a stand-in stick writer: the disk
// list, the checks and questions before writing, and the elevated start with its output
// through the named pipe into the log.
#include <regex>

#include "media/usb_stick_commands.h"
#include "platform/utf8.h"
#include "window/usb_stick_fixture.h"

namespace {

using testing_support::Exists;
using testing_support::InstallStandin;
using testing_support::Pump;
using testing_support::ReadFileBytes;
using testing_support::ReadRecords;
using testing_support::UsbStickTest;
using testing_support::WriteFileBytes;

TEST_F(UsbStickTest, OpensFromTheUsbPageAndTheToolsMenuWithTheDisksOfTheListing) {
  OpenPage();
  EXPECT_EQ(form_->PageControl1().ActivePageIndex(), static_cast<int>(host::MainPage::Tools));
  EXPECT_TRUE(IsWindowVisible(Get<ui::Control>(L"tabUsbStick").Handle()));
  // Sizes are shown in decimal gigabytes with one digit and a German comma. The positions matter
  // to the other tests too: index 0 is the disk they write to, 1 the one that is too small and 2
  // the one holding C:, which the page refuses.
  EXPECT_EQ(Get<ui::ComboBox>(L"cbUsbDisk").Items(),
            (std::vector<std::wstring>{L"SanDisk Ultra, 15,9 GB, E:", L"Tiny Stick, 0,2 GB, F:",
                                       L"WD Passport, 500,1 GB, C: G:"}));
  EXPECT_EQ(Get<ui::ComboBox>(L"cbUsbDisk").ItemIndex(), 0);
  EXPECT_EQ(Get<ui::Edit>(L"edtStickFolder").Text(), files_ + L" (0,0 MB)") << "below 1 GB in MB";
  const auto records = ReadRecords(Writer());
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].commandLine, Writer() + L" --list");

  // "Aktualisieren" lists again and the choice stays on its disk.
  Get<ui::ComboBox>(L"cbUsbDisk").SetItemIndex(2);
  Click(L"btnRefreshDisks");
  // The second record proves only that the listing was started, not that the page has taken over
  // its output. The expected index is the one already set, so there is no change to wait for. The
  // loop below therefore pumps for a fixed two seconds, 100 rounds of 20 ms, to give a late refill
  // the chance to move the choice.
  ASSERT_TRUE(testing_support::WaitForRecords(Writer(), 2));
  for (int i = 0; i < 100; ++i, Sleep(20)) Pump();
  EXPECT_EQ(Get<ui::ComboBox>(L"cbUsbDisk").ItemIndex(), 2);

  // Without a USB disk, "Aktualisieren" says so on the page.
  InstallStandin(Writer(), "ifarg --list\nexit 0\nendif\n");
  Click(L"btnRefreshDisks");
  ASSERT_TRUE(testing_support::WaitForRecords(Writer(), 1));
  // Here the list does change, so the loop ends as soon as it is empty and gives up after 200
  // rounds of 20 ms, about four seconds. A timeout shows up in the expectation below.
  for (int i = 0; i < 200 && !Get<ui::ComboBox>(L"cbUsbDisk").Items().empty(); ++i, Sleep(20)) Pump();
  EXPECT_TRUE(Get<ui::ComboBox>(L"cbUsbDisk").Items().empty());
  EXPECT_EQ(Status(), media::kNoUsbDisks);
  InstallWriter("exit 0\n");
  // The message about missing disks must not outlive its cause: a listing that finds disks again
  // has to clear the status line, not just fill the list.
  Click(L"btnRefreshDisks");
  WaitForDisks();
  EXPECT_EQ(Status(), L"") << "the disks are back: nothing left to say";

  // The twelfth link of the Tools menu opens the same page.
  form_->Tools().actToolsExecute();
  form_->Tools().HtLabel1UrlClick(L"USBStick");
  Pump();
  EXPECT_TRUE(IsWindowVisible(Get<ui::Control>(L"tabUsbStick").Handle()));
  EXPECT_TRUE(dialogs_.messages.empty());

  // The folder is chosen on "1. Vorbereitungen": the button beside the field leads there.
  const HWND folderButton = Get<ui::Control>(L"btnStickFolder").Handle();
  SetFocus(folderButton);  // as a click of the user's leaves it
  Click(L"btnStickFolder");
  EXPECT_EQ(form_->PageControl1().ActivePageIndex(), static_cast<int>(host::MainPage::Prepare));
  EXPECT_TRUE(IsWindowVisible(Get<ui::Control>(L"edtFileFolder").Handle()));
  // Changing the page hides the button that had the focus. Unless the focus moves to a control on
  // the new page, keyboard input would go to a window nobody can see.
  EXPECT_TRUE(GetFocus() && IsWindowVisible(GetFocus())) << "the focus went along";
}

// The click returns only after the whole run, including the way back to the stick page. What holds
// only during the run, such as the log page, the waiting text and the moving bar, has to be
// collected by the watchers, and these must be in place before the click.
TEST_F(UsbStickTest, WritesTheStickElevatedWithItsLinesAndBarInTheLog) {
  OpenPage();
  WatchRunner();
  WatchBar();
  Click(L"btnWriteStick");
  ASSERT_EQ(dialogs_.messages.size(), 1u);
  EXPECT_EQ(dialogs_.messages[0].text, L"Alle Daten auf SanDisk Ultra, 15,9 GB, E: werden gelöscht. Fortfahren?");
  EXPECT_EQ(dialogs_.messages[0].buttons, platform::MsgButtons::YesNoDefaultNo) << "Nein is the default";
  const auto writes = Writes();
  ASSERT_EQ(writes.size(), 1u);
  // The folder names go into a regular expression, so each backslash in them is doubled first:
  // C:\Tools becomes C:\\Tools. A pattern is needed because the pipe name ends in 32 random hex
  // digits. The match covers the entire command line, so an additional, missing or reordered
  // argument fails the test. PhysicalDrive3 is the disk behind the first list entry.
  const std::wregex expected(L"\"" + std::regex_replace(Writer(), std::wregex(L"\\\\"), L"\\\\") +
                             L"\" --pipe \\\\\\\\\\.\\\\pipe\\\\ZhfMediforgeOutput-[0-9a-f]{32} --scheme mbr --label "
                             L"\"WINSETUP\" --verify \"" +
                             std::regex_replace(files_, std::wregex(L"\\\\"), L"\\\\") +
                             L"\" \"\\\\\\\\\\.\\\\PhysicalDrive3\"");
  EXPECT_TRUE(std::regex_match(writes[0].commandLine, expected)) << platform::ToUtf8(writes[0].commandLine);
  EXPECT_TRUE(LogHas(L" 40.00% geschrieben: sources\\install.swm"));
  EXPECT_TRUE(LogHas(L"Prüfung bestanden.")) << "UTF-8 from the pipe";
  ASSERT_FALSE(moments_.empty());
  EXPECT_EQ(moments_.front().status, L"Schreibe USB-Stick. Bitte warten...");
  EXPECT_EQ(moments_.front().page, static_cast<int>(host::MainPage::Log));
  // The value 40 comes from the writer's line " 40.00% ...": the percentage in the text drives the
  // bar. It can be seen only in the collected values, since the bar is back at 0 once the click
  // returns.
  EXPECT_NE(std::find(bars_.begin(), bars_.end(), 40), bars_.end()) << "the bar moved while it wrote";
  EXPECT_EQ(Status(), L"USB-Stick fertig. Prüfung bestanden.");
  EXPECT_EQ(form_->Jobs().Log().Progress(), 0) << "back to 0 at the end";
  EXPECT_TRUE(IsWindowVisible(Get<ui::Control>(L"tabUsbStick").Handle())) << "the page again";

  // GPT, another name, no read-back.
  Get<ui::RadioButton>(L"rdGPT").SetChecked(true);
  // The label is typed in small letters and reaches the writer as "WIN 11". The quotes around it
  // keep the blank from splitting it into two arguments.
  SetText(L"edtVolumeLabel", L"win 11");
  // The box starts out ticked, so this click turns the check off. The text searched for below runs
  // straight from the label to the quote that opens the folder, which leaves no place for
  // --verify. The final status then drops its sentence about the check as well.
  Click(L"chkVerify");
  Click(L"btnWriteStick");
  ASSERT_EQ(Writes().size(), 2u);
  EXPECT_NE(Writes()[1].commandLine.find(L" --scheme gpt --label \"WIN 11\" \""), std::wstring::npos);
  EXPECT_EQ(Status(), L"USB-Stick fertig.");
}

TEST_F(UsbStickTest, NoToTheQuestionWritesNothing) {
  OpenPage();
  // The mark puts "vorher" into the status line. Finding it unchanged after the click shows that
  // the page gave up before it reported anything, which an empty status line could not prove.
  SetStatusMark();
  dialogs_.answers = {platform::MsgResult::No};
  Click(L"btnWriteStick");
  ASSERT_EQ(dialogs_.messages.size(), 1u);
  EXPECT_TRUE(Writes().empty());
  EXPECT_EQ(Status(), L"vorher");
  EXPECT_EQ(form_->PageControl1().ActivePageIndex(), static_cast<int>(host::MainPage::Tools));
}

// Two questions can come before a write, and their order is fixed: first the warning about the
// missing install image, then the one about the target, which is erasing for a disk and
// overwriting for an image file. A No to the first must keep the second from being asked.
TEST_F(UsbStickTest, AFolderWithoutAnImageToInstallIsWrittenOnlyAfterTheWarning) {
  OpenPage();
  using platform::MsgResult;
  const std::wstring image = dir_ + L"ISO\\stick.img";
  const std::wstring warning = media::kNoInstallImageQuestion;
  const std::wstring erase = L"Alle Daten auf SanDisk Ultra, 15,9 GB, E: werden gelöscht. Fortfahren?";
  const std::wstring overwrite = L"Die Datei " + image + L" ist bereits vorhenden\rDie Datei wird überschrieben.";
  // One row is one press of the button. A null setupImage leaves boot.wim as the only image in
  // sources, which brings up the warning; any of the three install files suppresses it. The
  // answers are given in the order of the questions in asked, so both lists have the same length.
  const struct {
    const char* name;
    const wchar_t* setupImage;  // what sources holds beside boot.wim, if anything
    bool toImage;
    std::vector<MsgResult> answers;
    std::vector<std::wstring> asked;
    bool written;
  } cases[] = {
      {"Nein writes nothing", nullptr, false, {MsgResult::No}, {warning}, false},
      {"Nein keeps an older image", nullptr, true, {MsgResult::No}, {warning}, false},
      {"Ja, for a Windows PE stick: then the erase question", nullptr, false, {MsgResult::Yes, MsgResult::Yes},
       {warning, erase}, true},
      {"Ja, then the overwrite question", nullptr, true, {MsgResult::Yes, MsgResult::Ok}, {warning, overwrite}, true},
      {"install.esd", L"install.esd", false, {MsgResult::Yes}, {erase}, true},
      {"a split image", L"install.swm", false, {MsgResult::Yes}, {erase}, true},
      {"install.wim, to an image", L"install.wim", true, {MsgResult::Ok}, {overwrite}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one page and one folder, so the install file of the case before has to go
    // first. Otherwise install.esd would still be there in the next case and hide whether
    // install.swm alone is enough.
    for (const wchar_t* name : {L"install.wim", L"install.esd", L"install.swm"})
      DeleteFileW((files_ + L"\\sources\\" + name).c_str());
    if (c.setupImage) WriteFileBytes(files_ + L"\\sources\\" + c.setupImage, "wim");
    // A click toggles the box, and its state carries over from the previous case. It is clicked
    // only if it differs from what this case needs.
    if (Get<ui::CheckBox>(L"chkImageFile").Checked() != c.toImage) Click(L"chkImageFile");
    if (c.toImage) {
      SetText(L"edtImageFile", image);
      WriteFileBytes(image, "older image");
    }
    const size_t writesBefore = Writes().size();
    SetStatusMark();
    dialogs_.messages.clear();
    dialogs_.answers.assign(c.answers.begin(), c.answers.end());
    Click(L"btnWriteStick");
    // Comparing the whole list checks the wording, the order and that nothing further was asked.
    // The "Ja, then the overwrite question" case, for example, must yield exactly the warning
    // followed by the overwrite text.
    EXPECT_EQ(MessageTexts(), c.asked);
    if (!dialogs_.messages.empty() && dialogs_.messages[0].text == warning) {
      EXPECT_EQ(dialogs_.messages[0].kind, platform::MsgKind::Warning);
      EXPECT_EQ(dialogs_.messages[0].buttons, platform::MsgButtons::YesNoDefaultNo) << "Nein is the default";
    }
    EXPECT_EQ(Writes().size(), writesBefore + (c.written ? 1 : 0));
    if (!c.written) {
      EXPECT_EQ(Status(), L"vorher");
      // A refused warning must leave the older image byte for byte as it was, so the page may
      // remove it only once all the questions have been answered.
      if (c.toImage) {
        EXPECT_EQ(ReadFileBytes(image), "older image");
      }
    }
  }
}

TEST_F(UsbStickTest, AnImageFileGetsItsRoomAndAnExistingOneIsReplacedOnlyAfterTheQuestion) {
  OpenPage();
  const std::wstring image = dir_ + L"ISO\\stick.img";
  ChooseImage(image);
  EXPECT_FALSE(IsWindowEnabled(Get<ui::Control>(L"cbUsbDisk").Handle())) << "the disk list is not the target now";
  Click(L"btnWriteStick");
  EXPECT_TRUE(dialogs_.messages.empty()) << "no disk is erased: no question";
  // The size expected below is 2 x 1073741824 = 2147483648. Seven bytes plus one GiB make
  // 1073741831, just past one GiB, and so round up to two. The target is the path of the image in
  // place of a physical drive, and the size is passed only for an image.
  ASSERT_EQ(Writes().size(), 1u);
  // Seven bytes of files and a GiB of room, rounded up to whole GiB.
  EXPECT_NE(Writes()[0].commandLine.find(L" --verify --size 2147483648 \"" + files_ + L"\" \"" + image + L"\""),
            std::wstring::npos)
      << platform::ToUtf8(Writes()[0].commandLine);
  EXPECT_EQ(Status(), L"Image-Datei fertig. Prüfung bestanden.");

  // A path longer than the field shows its end, the file's name.
  const std::wstring deep = dir_ + L"ISO\\" + std::wstring(120, L'x') + L"\\stick.img";
  SetText(L"edtImageFile", deep);
  const HWND edit = Get<ui::PickerEdit>(L"edtImageFile").EditHandle();
  // For a single-line edit field this message returns the index of the first visible character,
  // not a line. A value above 0 means that the text has been scrolled to the left.
  EXPECT_GT(SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 0) << "the start scrolled out of sight";
  RECT field{};
  GetClientRect(edit, &field);
  // The low word of the result is the x position of the character. It is read as a signed short
  // because a character scrolled out to the left has a negative position, which would otherwise
  // look like a large positive one and fail the wrong check.
  const LRESULT lastChar = SendMessageW(edit, EM_POSFROMCHAR, deep.size() - 1, 0);
  EXPECT_GE(static_cast<short>(LOWORD(lastChar)), 0);
  EXPECT_LT(static_cast<short>(LOWORD(lastChar)), field.right) << "the last character in sight";
  SetText(L"edtImageFile", image);

  // An image that is there: the overwrite question; Abbrechen keeps it and runs nothing.
  WriteFileBytes(image, "older image");
  SetStatusMark();
  dialogs_.answers = {platform::MsgResult::Cancel};
  Click(L"btnWriteStick");
  ASSERT_EQ(dialogs_.messages.size(), 1u);
  EXPECT_EQ(dialogs_.messages[0].text, L"Die Datei " + image + L" ist bereits vorhenden\rDie Datei wird überschrieben.");
  EXPECT_EQ(dialogs_.messages[0].buttons, platform::MsgButtons::OkCancel);
  EXPECT_EQ(ReadFileBytes(image), "older image");
  // The count is still that of the first write, so cancelling started no writer.
  EXPECT_EQ(Writes().size(), 1u);
  EXPECT_EQ(Status(), L"vorher");
  // OK: the older one is gone before the writer makes the image anew.
  InstallWriter("ifarg stick.img\ncopyfile " + testing_support::ScriptPath(image) + "|" +
                testing_support::ScriptPath(dir_ + L"seen-by-writer") + "\nendif\nexit 0\n");
  Click(L"btnWriteStick");
  EXPECT_EQ(Writes().size(), 1u) << "a new stand-in, one write";
  ASSERT_TRUE(Exists(dir_ + L"seen-by-writer")) << "the writer ran with the image as its target";
  EXPECT_EQ(ReadFileBytes(dir_ + L"seen-by-writer"), "") << "and found no older image";
  EXPECT_FALSE(Exists(image));
}

// Every case breaks one condition on a page that is otherwise ready to write, and expects one
// error message and nothing else. The button has to check all of this before it asks a question,
// changes the status line, switches to the log or starts the writer.
TEST_F(UsbStickTest, EachRefusalComesBeforeAnyQuestionAndChangesNothing) {
  const std::string zFolder = std::string(MEDIFORGE_WIM_FILES) + "usb-stick-source";
  const std::wstring zFiles = testing_support::WindowsPath(zFolder);
  MakeInstallationFiles(zFiles);
  // A fourth disk that holds drive Z:, where the folder above lies.
  std::string listing = testing_support::kStickListing;
  // The new row goes in front of the first "exit 0", which ends the answer to --list; behind it
  // the row would never be printed. It becomes the fourth disk, index 3. The "exit 0" added next
  // ends the runs that are not listings.
  listing.insert(listing.find("exit 0"), "out 9\\t64000000000\\tZ-Stick\\tZ:\\r\\n\n");
  const std::string writer = listing + "exit 0\n";
  InstallStandin(Writer(), writer);
  OpenPage();
  // A file of 300 MB (sparse) makes the files larger than the small stick. Each other case
  // starts without it, so without install.wim: the refusal comes before that warning too.
  const std::wstring large = files_ + L"\\sources\\install.wim";
  const struct {
    const char* name;
    std::function<void()> arrange;
    std::wstring message;
  } cases[] = {
      {"no installation folder", [&] { DeleteFileW((files_ + L"\\sources\\boot.wim").c_str()); },
       media::kNoInstallationFolder},
      {"no folder chosen",
       [&] {
         ChooseSource(3);
         SetText(L"edtFileFolder", L"");
       },
       media::kNoInstallationFolderChosen},
      {"blanks for a folder",
       [&] {
         ChooseSource(3);
         SetText(L"edtFileFolder", L"   ");
       },
       media::kNoInstallationFolderChosen},
      {"a name FAT does not keep", [&] { SetText(L"edtVolumeLabel", L"ÄRGER"); }, media::kBadVolumeLabel},
      {"a name too long", [&] { SetText(L"edtVolumeLabel", L"VIEL ZU LANG"); }, media::kBadVolumeLabel},
      {"no disk chosen", [&] { Get<ui::ComboBox>(L"cbUsbDisk").SetItemIndex(-1); }, media::kNoDiskChosen},
      {"the disk of the running Windows", [&] { Get<ui::ComboBox>(L"cbUsbDisk").SetItemIndex(2); },
       L"Fehler: Dieser Datenträger enthält Windows, das Programm oder die Installationsdateien und wird nicht "
       L"beschrieben."},
      {"the disk of the installation files",
       [&] {
         ChooseSource(3);
         SetText(L"edtFileFolder", zFiles);
         Get<ui::ComboBox>(L"cbUsbDisk").SetItemIndex(3);
       },
       L"Fehler: Dieser Datenträger enthält Windows, das Programm oder die Installationsdateien und wird nicht "
       L"beschrieben."},
      {"a stick too small",
       [&] {
         // Moving the file pointer and setting the end there gives the file its length without
         // writing 300 MB of data. The 300,000,000 bytes are the 0,3 GB of the message, more than
         // the 0,2 GB of the disk at index 1 chosen below.
         HANDLE file = CreateFileW(large.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
         LARGE_INTEGER size{};
         size.QuadPart = 300'000'000;
         SetFilePointerEx(file, size, nullptr, FILE_BEGIN);
         SetEndOfFile(file);
         CloseHandle(file);
         Get<ui::ComboBox>(L"cbUsbDisk").SetItemIndex(1);
       },
       L"Fehler: Der USB-Stick ist zu klein. Er fasst 0,2 GB, die Installationsdateien brauchen mindestens 0,3 GB."},
      {"no image file", [&] { ChooseImage(L"  "); }, media::kNoImageFile},
      // Each would land in whatever folder the program runs in (a name alone: the program's).
      {"an image file without a path", [&] { ChooseImage(L"Gre Stick 2025"); }, media::kImagePathNotFull},
      {"an image path below the current folder", [&] { ChooseImage(L"ISO\\stick.img"); }, media::kImagePathNotFull},
      {"an image path without its drive", [&] { ChooseImage(L"\\ISO\\stick.img"); }, media::kImagePathNotFull},
      {"an image path on a drive's current folder", [&] { ChooseImage(dir_.substr(0, 2) + L"stick.img"); },
       media::kImagePathNotFull},
      {"an image inside the installation files", [&] { ChooseImage(files_ + L"\\stick.img"); },
       media::kImageInInstallationFolder},
      {"an image in a folder that is not there", [&] { ChooseImage(dir_ + L"fehlt\\stick.img"); },
       media::kImageFolderMissing},
      {"no writer", [&] { DeleteFileW(Writer().c_str()); }, L"Fehler: usbwriter.exe in " + dir_ + L"Tools nicht gefunden."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a page that would write.
    MakeInstallationFiles(files_);
    DeleteFileW(large.c_str());
    ChooseSource(1);
    if (Get<ui::CheckBox>(L"chkImageFile").Checked()) Click(L"chkImageFile");
    SetText(L"edtVolumeLabel", L"WINSETUP");
    Get<ui::ComboBox>(L"cbUsbDisk").SetItemIndex(0);
    if (!Exists(Writer())) InstallStandin(Writer(), writer);
    c.arrange();
    // The mark is set after the arrangement, so that nothing the arrangement did to the status
    // line can be mistaken for an effect of the click.
    SetStatusMark();
    dialogs_.messages.clear();
    Click(L"btnWriteStick");
    // Exactly one message means that the error was not followed by a question. Being an assertion,
    // it also protects the access to the first element below.
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_EQ(dialogs_.messages[0].text, c.message);
    EXPECT_EQ(dialogs_.messages[0].kind, platform::MsgKind::Error);
    EXPECT_TRUE(Writes().empty());
    EXPECT_EQ(Status(), L"vorher");
    EXPECT_EQ(form_->PageControl1().ActivePageIndex(), static_cast<int>(host::MainPage::Tools));
  }
  testing_support::DeleteTree(zFiles);
}

TEST_F(UsbStickTest, ARefusedElevationSaysSoAndWritesNothing) {
  OpenPage();
  // The switch is set only once the page has its disks, so the refusal meets the start of the
  // writer. The page then has to name the missing rights as the cause and come back into view, as
  // it does after a completed run.
  platform::RefuseElevationForTests(true);
  Click(L"btnWriteStick");
  EXPECT_TRUE(Writes().empty());
  EXPECT_EQ(Status(), L"Fehler: Keine Administratorrechte erhalten. Der Stick wurde nicht beschrieben.");
  EXPECT_TRUE(IsWindowVisible(Get<ui::Control>(L"tabUsbStick").Handle()));
}

}  // namespace
