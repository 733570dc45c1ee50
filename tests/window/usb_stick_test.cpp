// The Tools sub-page "Installations-Stick schreiben" with a stand-in stick writer: the disk
// list, the checks and questions before writing, the elevated start with its output through
// the named pipe into the log, "Abbrechen", and the settings.
#include <regex>

#include "app/tools_page.h"
#include "host/app_paths.h"
#include "media/usb_stick_commands.h"
#include "platform/console_process.h"
#include "platform/elevated_output.h"
#include "platform/settings_document.h"
#include "platform/utf8.h"
#include "window/media_fixture.h"

namespace {

using testing_support::Exists;
using testing_support::InstallStandin;
using testing_support::MediaTest;
using testing_support::Pump;
using testing_support::ReadFileBytes;
using testing_support::ReadRecords;
using testing_support::WriteFileBytes;

// The listing: a stick, one too small for large files, a disk holding the running Windows.
constexpr const char* kListing =
    "ifarg --list\n"
    "out 3\\t15938355200\\tSanDisk Ultra\\tE:\\r\\n\n"
    "out 5\\t200000000\\tTiny Stick\\tF:\\r\\n\n"
    "out 7\\t500107862016\\tWD Passport\\tC: G:\\r\\n\n"
    "exit 0\n"
    "endif\n";

class UsbStickTest : public MediaTest {
 protected:
  void SetUp() override {
    MediaTest::SetUp();
    files_ = dir_ + L"Files";
    MakeInstallationFiles(files_);
    InstallWriter("out   0.00% Lege Partition an\\r\\n\nout  40.00% geschrieben: sources\\\\install.swm\\r\\n\n"
                  "out 100.00% geschrieben\\r\\nPr\xC3\xBC" "fung bestanden.\\r\\n\nexit 0\n");
  }
  void TearDown() override {
    platform::RefuseElevationForTests(false);
    MediaTest::TearDown();
  }
  std::wstring Writer() const { return Tool(L"usbwriter.exe"); }
  // The stand-in writer: the listing, then what it does when it writes. A listing the page
  // started when it was shown again may still run it: the copy waits for its end.
  void InstallWriter(const std::string& writing) {
    for (int i = 0; i < 500; ++i, Sleep(20)) {
      Pump();
      HANDLE file = CreateFileW(Writer().c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
      if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_NOT_FOUND) continue;
      if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
      break;
    }
    InstallStandin(Writer(), kListing + writing);
  }
  // Opens the page as the user does, from "2b. USB-Stick", and waits for the disk list.
  void OpenPage() {
    ClickMenu(2);
    Click(L"btnUsbStickPage");
    WaitForDisks();
  }
  void WaitForDisks() {
    for (int i = 0; i < 300 && Get<ui::ComboBox>(L"cbUsbDisk").Items().empty(); ++i) {
      Pump();
      Sleep(20);
    }
    ASSERT_FALSE(Get<ui::ComboBox>(L"cbUsbDisk").Items().empty()) << "the listing filled the list";
  }
  // The runs of the writer that were not listings.
  std::vector<testing_support::RunRecord> Writes() const {
    std::vector<testing_support::RunRecord> writes;
    for (const auto& record : ReadRecords(Writer()))
      if (record.commandLine.find(L"--list") == std::wstring::npos) writes.push_back(record);
    return writes;
  }
  // A status text the handler must leave as it is.
  void SetStatusMark() { form_->SetStatus(L"vorher"); }
  std::vector<std::wstring> LogLines() { return form_->Jobs().Log().Memo1().Lines(); }
  bool LogHas(const std::wstring& line) {
    const auto lines = LogLines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  void ChooseImage(const std::wstring& path) {
    if (!Get<ui::CheckBox>(L"chkImageFile").Checked()) Click(L"chkImageFile");
    SetText(L"edtImageFile", path);
  }
  // The bar at every line the writer delivers.
  std::vector<int> bars_;
  void WatchBar() {
    platform::ConsoleProcess& runner = form_->Jobs().JvCreateProcess1();
    auto original = runner.onRead;
    runner.onRead = [this, original](std::wstring_view text, bool newLine) {
      original(text, newLine);
      bars_.push_back(form_->Jobs().Log().Progress());
    };
  }
  std::wstring files_;
};

TEST_F(UsbStickTest, OpensFromTheUsbPageAndTheToolsMenuWithTheDisksOfTheListing) {
  OpenPage();
  EXPECT_EQ(form_->PageControl1().ActivePageIndex(), static_cast<int>(host::MainPage::Tools));
  EXPECT_TRUE(IsWindowVisible(Get<ui::Control>(L"tabUsbStick").Handle()));
  EXPECT_EQ(Get<ui::ComboBox>(L"cbUsbDisk").Items(),
            (std::vector<std::wstring>{L"SanDisk Ultra, 15,9 GB, E:", L"Tiny Stick, 0,2 GB, F:",
                                       L"WD Passport, 500,1 GB, C: G:"}));
  EXPECT_EQ(Get<ui::ComboBox>(L"cbUsbDisk").ItemIndex(), 0);
  EXPECT_EQ(Get<ui::Edit>(L"edtStickFolder").Text(), files_ + L" (0,0 GB)");
  const auto records = ReadRecords(Writer());
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].commandLine, Writer() + L" --list");

  // "Aktualisieren" lists again and the choice stays on its disk.
  Get<ui::ComboBox>(L"cbUsbDisk").SetItemIndex(2);
  Click(L"btnRefreshDisks");
  ASSERT_TRUE(testing_support::WaitForRecords(Writer(), 2));
  for (int i = 0; i < 100; ++i, Sleep(20)) Pump();
  EXPECT_EQ(Get<ui::ComboBox>(L"cbUsbDisk").ItemIndex(), 2);

  // The twelfth link of the Tools menu opens the same page.
  form_->Tools().actToolsExecute();
  form_->Tools().HtLabel1UrlClick(L"USBStick");
  Pump();
  EXPECT_TRUE(IsWindowVisible(Get<ui::Control>(L"tabUsbStick").Handle()));
  EXPECT_TRUE(dialogs_.messages.empty());
}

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
  EXPECT_NE(std::find(bars_.begin(), bars_.end(), 40), bars_.end()) << "the bar moved while it wrote";
  EXPECT_EQ(Status(), L"USB-Stick fertig. Prüfung bestanden.");
  EXPECT_EQ(form_->Jobs().Log().Progress(), 0) << "back to 0 at the end";
  EXPECT_TRUE(IsWindowVisible(Get<ui::Control>(L"tabUsbStick").Handle())) << "the page again";

  // GPT, another name, no read-back.
  Get<ui::RadioButton>(L"rdGPT").SetChecked(true);
  SetText(L"edtVolumeLabel", L"win 11");
  Click(L"chkVerify");
  Click(L"btnWriteStick");
  ASSERT_EQ(Writes().size(), 2u);
  EXPECT_NE(Writes()[1].commandLine.find(L" --scheme gpt --label \"WIN 11\" \""), std::wstring::npos);
  EXPECT_EQ(Status(), L"USB-Stick fertig.");
}

TEST_F(UsbStickTest, NoToTheQuestionWritesNothing) {
  OpenPage();
  SetStatusMark();
  dialogs_.answers = {platform::MsgResult::No};
  Click(L"btnWriteStick");
  ASSERT_EQ(dialogs_.messages.size(), 1u);
  EXPECT_TRUE(Writes().empty());
  EXPECT_EQ(Status(), L"vorher");
  EXPECT_EQ(form_->PageControl1().ActivePageIndex(), static_cast<int>(host::MainPage::Tools));
}

TEST_F(UsbStickTest, AnImageFileGetsItsRoomAndAnExistingOneIsReplacedOnlyAfterTheQuestion) {
  OpenPage();
  const std::wstring image = dir_ + L"ISO\\stick.img";
  ChooseImage(image);
  EXPECT_FALSE(IsWindowEnabled(Get<ui::Control>(L"cbUsbDisk").Handle())) << "the disk list is not the target now";
  Click(L"btnWriteStick");
  EXPECT_TRUE(dialogs_.messages.empty()) << "no disk is erased: no question";
  ASSERT_EQ(Writes().size(), 1u);
  // Four bytes of files and a GiB of room, rounded up to whole GiB.
  EXPECT_NE(Writes()[0].commandLine.find(L" --verify --size 2147483648 \"" + files_ + L"\" \"" + image + L"\""),
            std::wstring::npos)
      << platform::ToUtf8(Writes()[0].commandLine);
  EXPECT_EQ(Status(), L"Image-Datei fertig. Prüfung bestanden.");

  // An image that is there: the overwrite question; Abbrechen keeps it and runs nothing.
  WriteFileBytes(image, "older image");
  SetStatusMark();
  dialogs_.answers = {platform::MsgResult::Cancel};
  Click(L"btnWriteStick");
  ASSERT_EQ(dialogs_.messages.size(), 1u);
  EXPECT_EQ(dialogs_.messages[0].text, L"Die Datei " + image + L" ist bereits vorhenden\rDie Datei wird überschrieben.");
  EXPECT_EQ(dialogs_.messages[0].buttons, platform::MsgButtons::OkCancel);
  EXPECT_EQ(ReadFileBytes(image), "older image");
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

TEST_F(UsbStickTest, EachRefusalComesBeforeAnyQuestionAndChangesNothing) {
  const std::string zFolder = std::string(MEDIFORGE_WIM_FILES) + "usb-stick-source";
  const std::wstring zFiles = testing_support::WindowsPath(zFolder);
  MakeInstallationFiles(zFiles);
  // A fourth disk that holds drive Z:, where the folder above lies.
  std::string listing = kListing;
  listing.insert(listing.find("exit 0"), "out 9\\t64000000000\\tZ-Stick\\tZ:\\r\\n\n");
  const std::string writer = listing + "exit 0\n";
  InstallStandin(Writer(), writer);
  OpenPage();
  // A file of 300 MB (sparse) makes the files larger than the small stick.
  const std::wstring large = files_ + L"\\sources\\install.wim";
  const struct {
    const char* name;
    std::function<void()> arrange;
    std::wstring message;
  } cases[] = {
      {"no installation folder", [&] { DeleteFileW((files_ + L"\\sources\\boot.wim").c_str()); },
       media::kNoInstallationFolder},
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
    SetStatusMark();
    dialogs_.messages.clear();
    Click(L"btnWriteStick");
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
  platform::RefuseElevationForTests(true);
  Click(L"btnWriteStick");
  EXPECT_TRUE(Writes().empty());
  EXPECT_EQ(Status(), L"Fehler: Keine Administratorrechte erhalten. Der Stick wurde nicht beschrieben.");
  EXPECT_TRUE(IsWindowVisible(Get<ui::Control>(L"tabUsbStick").Handle()));
}

// A writer that writes a line every 100 ms for half a minute, after its first progress line.
std::string SlowWriter(const std::string& first) {
  std::string script = first + "pid\nout  10.00% geschrieben: setup.exe\\r\\n\n";
  for (int i = 0; i < 300; ++i) script += "sleep 100\nout  10.00% schreibe\\r\\n\n";
  return script + "exit 0\n";
}

TEST_F(UsbStickTest, AbbrechenClosesThePipeTheWriterStopsAndNoImageIsLeft) {
  OpenPage();
  ui::Button& cancel = form_->Jobs().Log().btnCancel();
  auto cancelWhenWriting = [this, &cancel] {
    dialogs_.answers = {platform::MsgResult::Yes, platform::MsgResult::Yes};
    testing_support::WhenTrue([this] { return LogHas(L" 10.00% geschrieben: setup.exe"); },
                              [&cancel] { SendMessageW(cancel.Handle(), BM_CLICK, 0, 0); });
  };
  InstallWriter(SlowWriter(""));
  cancelWhenWriting();
  Click(L"btnWriteStick");
  EXPECT_TRUE(Exists(Writer() + L".broken")) << "the writer found its pipe closed and stopped";
  EXPECT_TRUE(testing_support::StandinEnded(Writer(), 0)) << "the page waited for its end";
  EXPECT_EQ(Status(), L"Schreiben abgebrochen. Der Stick hat keine Partitionstabelle.");
  EXPECT_TRUE(LogHas(L"Vorgang abgebrochen."));
  EXPECT_TRUE(LogHas(media::kStickCancelledLine));

  // An image file: what the writer had made of it is gone.
  const std::wstring image = dir_ + L"ISO\\stick.img";
  ChooseImage(image);
  InstallWriter(SlowWriter("bigfile " + testing_support::ScriptPath(image) + " 1048576\n"));
  cancelWhenWriting();
  Click(L"btnWriteStick");
  EXPECT_TRUE(Exists(Writer() + L".broken"));
  EXPECT_FALSE(Exists(image));
  EXPECT_TRUE(LogHas(L"Die unvollständige Image-Datei wurde entfernt."));
  EXPECT_EQ(Status(), L"Schreiben abgebrochen. Die Image-Datei wurde entfernt.");
}

TEST_F(UsbStickTest, ASecondStartWhileTheWriterRunsIsRefused) {
  OpenPage();
  InstallWriter(SlowWriter(""));
  ui::Button& cancel = form_->Jobs().Log().btnCancel();
  dialogs_.answers = {platform::MsgResult::Yes, platform::MsgResult::Ok, platform::MsgResult::Yes};
  testing_support::WhenTrue([this] { return LogHas(L" 10.00% geschrieben: setup.exe"); },
                            [this, &cancel] {
                              Get<ui::Button>(L"btnWriteStick").Click();
                              SendMessageW(cancel.Handle(), BM_CLICK, 0, 0);
                            });
  Click(L"btnWriteStick");
  ASSERT_EQ(dialogs_.messages.size(), 3u);
  EXPECT_EQ(dialogs_.messages[1].text, platform::kSecondStartRefused);
  EXPECT_EQ(Writes().size(), 1u);
}

TEST_F(UsbStickTest, OnlyTheStartedWriterFeedsTheLog) {
  OpenPage();
  // Another process connects to the pipe first: it is turned away before a byte of it is
  // read (what it wrote into the pipe's buffer is dropped with its connection).
  InstallStandin(Tool(L"intruder.exe"), "out fremde Zeile 10.00%\\r\\n\nexit 0\n");
  InstallWriter("intrude " + testing_support::ScriptPath(Tool(L"intruder.exe")) +
                "\nout  50.00% echt\\r\\n\nexit 0\n");
  Click(L"btnWriteStick");
  EXPECT_TRUE(LogHas(platform::kForeignClientRefused));
  EXPECT_TRUE(LogHas(L" 50.00% echt"));
  for (const std::wstring& line : LogLines()) EXPECT_EQ(line.find(L"fremde Zeile"), std::wstring::npos);
  EXPECT_EQ(Status(), L"USB-Stick fertig. Prüfung bestanden.");
}

TEST_F(UsbStickTest, AFailedWriteSaysSoAndRemovesWhatItMadeOfTheImage) {
  OpenPage();
  InstallWriter("out Fehler: Der Datenträger ist schreibgeschützt.\\r\\n\nexit 2\n");
  Click(L"btnWriteStick");
  EXPECT_EQ(Status(), L"Fehler: USB-Stick wurde nicht geschrieben. Details im Log.");
  EXPECT_TRUE(LogHas(L"Fehler: Der Datenträger ist schreibgeschützt."));

  // A writer that ends before it connects to its pipe: the log says so.
  InstallWriter("exit 5\n");
  Click(L"btnWriteStick");
  EXPECT_EQ(Status(), L"Fehler: USB-Stick wurde nicht geschrieben. Details im Log.");
  EXPECT_TRUE(LogHas(L"Das Programm hat sich beendet, ohne seine Ausgabe zu liefern."));

  const std::wstring image = dir_ + L"ISO\\stick.img";
  ChooseImage(image);
  InstallWriter("bigfile " + testing_support::ScriptPath(image) + " 4096\nexit 1\n");
  Click(L"btnWriteStick");
  EXPECT_FALSE(Exists(image));
  EXPECT_EQ(Status(), L"Fehler: Image-Datei wurde nicht geschrieben. Details im Log.");
}

TEST_F(UsbStickTest, ChoicesAreKeptInTheSettingsAndAnOlderFileLoadsAsBefore) {
  OpenPage();
  Get<ui::RadioButton>(L"rdGPT").SetChecked(true);
  SetText(L"edtVolumeLabel", L"MEINSTICK");
  Click(L"chkVerify");
  ChooseImage(L"D:\\vm\\setup.img");
  CloseForm();
  platform::SettingsDocument doc;
  ASSERT_TRUE(doc.Load(ReadFileBytes(SettingsPath())));
  EXPECT_EQ(doc.ReadString(L"Form1\\rdMBR_Checked", L""), L"N");
  EXPECT_EQ(doc.ReadString(L"Form1\\rdGPT_Checked", L""), L"Y");
  EXPECT_EQ(doc.ReadString(L"Form1\\edtVolumeLabel_Text", L""), L"MEINSTICK");
  EXPECT_EQ(doc.ReadString(L"Form1\\chkVerify_Checked", L""), L"N");
  EXPECT_EQ(doc.ReadString(L"Form1\\chkImageFile_Checked", L""), L"Y");
  EXPECT_EQ(doc.ReadString(L"Form1\\edtImageFile_Text", L""), L"D:\\vm\\setup.img");

  MakeForm();
  ShowForm();
  OpenPage();
  EXPECT_TRUE(Get<ui::RadioButton>(L"rdGPT").Checked());
  EXPECT_FALSE(Get<ui::RadioButton>(L"rdMBR").Checked());
  EXPECT_EQ(Get<ui::Edit>(L"edtVolumeLabel").Text(), L"MEINSTICK");
  EXPECT_FALSE(Get<ui::CheckBox>(L"chkVerify").Checked());
  EXPECT_TRUE(Get<ui::CheckBox>(L"chkImageFile").Checked());
  EXPECT_TRUE(IsWindowEnabled(Get<ui::PickerEdit>(L"edtImageFile").EditHandle())) << "the restored box counts";
  EXPECT_EQ(Get<ui::Control>(L"edtImageFile").Text(), L"D:\\vm\\setup.img");
  CloseForm();

  WriteFileBytes(SettingsPath(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Configuration><Form1>"
                                 "<edtISOFolder_Text>D:\\w.iso</edtISOFolder_Text></Form1></Configuration>\r\n");
  MakeForm();
  ShowForm();
  EXPECT_EQ(Get<ui::Control>(L"edtISOFolder").Text(), L"D:\\w.iso") << "the older file loads as before";
  EXPECT_TRUE(Get<ui::RadioButton>(L"rdMBR").Checked());
  EXPECT_FALSE(Get<ui::RadioButton>(L"rdGPT").Checked());
  EXPECT_EQ(Get<ui::Edit>(L"edtVolumeLabel").Text(), L"WINSETUP");
  EXPECT_TRUE(Get<ui::CheckBox>(L"chkVerify").Checked());
  EXPECT_FALSE(Get<ui::CheckBox>(L"chkImageFile").Checked());
  EXPECT_EQ(Get<ui::Control>(L"edtImageFile").Text(), dir_ + L"ISO\\WINSETUP.img");
}

}  // namespace
