// Tools sub-page "Installationsmedium anpassen": the editions of a wimlib-made install.wim,
// the answer file beside a foreign one, its settings, and the next ISO carrying it (read
// back with the real 7-Zip).
#include "media/answer_file.h"
#include "media/install_media_page.h"
#include "platform/settings_document.h"
#include "platform/utf8.h"
#include "app/tools_page.h"
#include "window/install_media_fixture.h"

namespace {

using testing_support::Exists;
using testing_support::InstallMediaTest;
using testing_support::kForeign;
using testing_support::MediaTest;
using testing_support::ReadFileBytes;
using testing_support::WindowsPath;
using testing_support::WriteFileBytes;

// The columns follow the list's captions: index, name, edition, architecture, language, build,
// size. The two images differ in architecture on purpose, since the answer file tests on the same
// install.wim rely on images that share none. The size column reads "0,0 GB" because the test
// images are tiny.
const std::vector<std::vector<std::wstring>> kTwoEditions = {
    {L"1", L"Windows 11 Pro f\x00fcr B\x00fcro", L"Professional", L"x64", L"de-DE", L"10.0.26100.1742", L"0,0 GB"},
    {L"2", L"Windows 11 Home ARM64 \x2013 \x00d6sterreich", L"Core", L"ARM64", L"de-AT", L"10.0.22631.2428", L"0,0 GB"},
};

// The fixture's facts say the processor lacks the instructions, so the first showing must be red.
TEST_F(InstallMediaTest, TheButtonOnSetupMediumOpensThePageWithTheProcessorNoteInRed) {
  ClickMenu(7);
  Click(L"btnInstallMedia");
  EXPECT_EQ(form_->PageControl1().ActivePageIndex(), 3);
  EXPECT_EQ(form_->Tools().PageControl2().ActivePageIndex(), 10);
  EXPECT_FALSE(IsWindowVisible(form_->Tools().pnlToolsMenu().Handle()));
  EXPECT_TRUE(IsWindowVisible(Get<ui::Button>(L"btnReadEditions").Handle()));
  // The last caption is split into two literals because a hex escape takes every hex digit after
  // it: "\x00df" followed directly by "e" would be read as one escape, \x00dfe.
  EXPECT_EQ(Get<ui::ListView>(L"lvEditions").ColumnCaptions(),
            (std::vector<std::wstring>{L"Index", L"Name", L"Edition", L"Architektur", L"Sprache", L"Build",
                                       L"Gr\x00f6\x00df" L"e"}));
  ui::Label& note = Get<ui::Label>(L"lblProcessorNote");
  EXPECT_EQ(note.TextColour(), RGB(192, 0, 0));
  // Both false and unknown must give black text; only a definite true gives red.
  for (const std::optional<bool> lacking : {std::optional<bool>(false), std::optional<bool>()}) {
    facts_.facts.lacksSse42OrPopcnt = lacking;
    // Showing the page again makes it read the changed facts, so the colour can be checked without
    // a new form.
    form_->InstallMedia().tabInstallMediaShow();
    EXPECT_EQ(note.TextColour(), RGB(0, 0, 0));
  }
  EXPECT_EQ(Get<ui::Edit>(L"edtAccountName").Text(), L"Testnutzer") << "starts with the user's name";
}

// The same two images are packed in three ways, and each must give identical rows.
TEST_F(InstallMediaTest, EditionsOfAWimAnEsdAndASplitSetFillTheList) {
  Click(L"btnReadEditions");
  EXPECT_TRUE(dialogs_.messages.empty());
  EXPECT_EQ(Rows(), kTwoEditions);
  EXPECT_EQ(Status(), L"Editionen gelesen: 2 aus " + folder_ + L"\\sources\\install.wim");

  // Each earlier image file is deleted first, so that the next reading can only use the new kind.
  DeleteFileW((folder_ + L"\\sources\\install.wim").c_str());
  UseImage(L"install.esd", L"install.esd");
  // The expected rows are the same as before, so without emptying the list a reading that did
  // nothing would still pass.
  Get<ui::ListView>(L"lvEditions").SetRows({});
  Click(L"btnReadEditions");
  EXPECT_EQ(Rows(), kTwoEditions) << "a solid file";

  DeleteFileW((folder_ + L"\\sources\\install.esd").c_str());
  for (const wchar_t* part : {L"install.swm", L"install2.swm", L"install3.swm"}) UseImage(part, part);
  Get<ui::ListView>(L"lvEditions").SetRows({});
  Click(L"btnReadEditions");
  EXPECT_EQ(Rows(), kTwoEditions) << "the first part of a split set";
  EXPECT_TRUE(dialogs_.messages.empty());
}

// Each round first reads a good image and then a broken one, so the empty list at the end proves
// that old rows are cleared.
TEST_F(InstallMediaTest, EveryBrokenFileGivesTheErrorBoxAndAnEmptyList) {
  for (const wchar_t* broken : {L"cut-header.wim", L"offset-beyond-end.wim", L"size-beyond-end.wim", L"not-xml.wim",
                                L"too-large.wim", L"not-a-wim.wim"}) {
    SCOPED_TRACE(platform::ToUtf8(broken));
    UseImage(L"install.wim");
    Click(L"btnReadEditions");
    ASSERT_EQ(Rows().size(), 2u);
    // The broken file is copied over install.wim under that name, which is why the error below
    // names install.wim and not the broken file.
    UseImage(broken);
    dialogs_.messages.clear();
    Click(L"btnReadEditions");
    EXPECT_EQ(ErrorShown(), L"Die Datei " + folder_ + L"\\sources\\install.wim ist keine lesbare WIM-Datei.");
    EXPECT_TRUE(Rows().empty());
  }
}

// The boxes are ticked and a valid name is given, so the missing folder contents are the only
// reason left for the write button to stop.
TEST_F(InstallMediaTest, WithoutInstallationFilesEveryButtonStopsAndWritesNothing) {
  const std::wstring empty = dir_ + L"Leer";
  CreateDirectoryW(empty.c_str(), nullptr);
  SetText(L"edtFileFolder", empty);
  TickAll(L"Anna");
  for (const wchar_t* button : {L"btnReadEditions", L"btnWriteAnswerFile", L"btnRemoveAnswerFile"}) {
    dialogs_.messages.clear();
    Click(button);
    // Comparing the whole list of messages also proves that each click shows exactly one.
    EXPECT_EQ(MessageTexts(), std::vector<std::wstring>{L"Kein Installationsordner gefunden: Im Ordner " + empty +
                                                        L" fehlt sources\\boot.wim."});
    EXPECT_EQ(dialogs_.messages.at(0).kind, platform::MsgKind::Error);
  }
  EXPECT_FALSE(Exists(empty + L"\\autounattend.xml"));
}

// Runs from refusal to success in one folder: no box, then bad names, then a valid name, then a
// rewrite. The file must stay absent until the valid name.
TEST_F(InstallMediaTest, AllBoxesWriteTheAnswerFileAndABadNameOrNoBoxWritesNothing) {
  Click(L"btnWriteAnswerFile");
  ASSERT_EQ(dialogs_.messages.size(), 1u) << "no box ticked";
  EXPECT_EQ(dialogs_.messages[0].kind, platform::MsgKind::Information);
  EXPECT_FALSE(Exists(AnswerFile()));

  // One case per rule: empty, dots only, a forbidden sign, too long (24 characters where 20 are
  // allowed), a control character and a percent sign.
  for (const wchar_t* bad : {L"", L"...", L"Anna@Haus", L"ein Name mit mehr als 20", L"Anna\tBerg", L"100%"}) {
    dialogs_.messages.clear();
    TickAll(bad);
    Click(L"btnWriteAnswerFile");
    EXPECT_EQ(ErrorShown(), media::kAccountNameRules);
    EXPECT_FALSE(Exists(AnswerFile()));
  }

  dialogs_.messages.clear();
  // Umlauts and an ampersand test both the UTF-8 output and the XML escaping; the name must appear
  // in the file with "&amp;".
  const std::wstring name = L"J\x00f6rg & S\x00f6hne";
  TickAll(name);
  Click(L"btnWriteAnswerFile");
  EXPECT_TRUE(dialogs_.messages.empty());
  EXPECT_EQ(Status(), L"Antwortdatei geschrieben: " + AnswerFile() +
                          L". Architektur amd64, da die Abbilder keine gemeinsame angeben.");
  const std::string written = ReadFileBytes(AnswerFile());
  // The flags stand in the order in which TickAll lists the boxes, so the second is the local
  // account, which is the one switched off further down.
  EXPECT_EQ(written, media::BuildAnswerFile({true, true, true, true, true, name}, facts_.facts.region, L"amd64"))
      << "amd64: the images disagree (x64 and ARM64)";
  const auto parsed = platform::ParseXml(written);
  ASSERT_TRUE(parsed);
  EXPECT_NE(written.find(platform::ToUtf8(L"<Name>J\x00f6rg &amp; S\x00f6hne</Name>")), std::string::npos);

  UseImage(L"x64.wim");
  // The name stays in its field while its box is cleared, so the expected file is built with the
  // name but with the second flag false.
  Get<ui::CheckBox>(L"chkLocalAccount").SetChecked(false);
  Click(L"btnWriteAnswerFile");
  EXPECT_TRUE(dialogs_.messages.empty()) << "its own file is replaced without a question";
  EXPECT_EQ(ReadFileBytes(AnswerFile()),
            media::BuildAnswerFile({true, false, true, true, true, name}, facts_.facts.region, L"amd64"));
  EXPECT_FALSE(Exists(AnswerFile() + L".bak"));
}

// One folder passes through every state: No to writing, No to removing, Yes to writing, removing
// the program's own file, and last a second foreign file while a backup exists.
TEST_F(InstallMediaTest, AForeignAnswerFileIsKeptAsBakAfterYesAndUntouchedAfterNo) {
  WriteFileBytes(AnswerFile(), kForeign);
  TickAll(L"Anna");
  dialogs_.answers = {platform::MsgResult::No};
  Click(L"btnWriteAnswerFile");
  ASSERT_EQ(dialogs_.messages.size(), 1u);
  EXPECT_EQ(dialogs_.messages[0].text,
            L"Im Installationsordner liegt schon eine autounattend.xml, die nicht von diesem Programm stammt oder von "
            L"Hand geändert wurde. Ersetzen? Die bisherige Datei wird als autounattend.xml.bak aufbewahrt.");
  EXPECT_EQ(dialogs_.messages[0].buttons, platform::MsgButtons::YesNo);
  EXPECT_EQ(ReadFileBytes(AnswerFile()), kForeign);
  EXPECT_FALSE(Exists(AnswerFile() + L".bak"));

  dialogs_.messages.clear();
  dialogs_.answers = {platform::MsgResult::No};
  Click(L"btnRemoveAnswerFile");
  EXPECT_EQ(dialogs_.messages.at(0).kind, platform::MsgKind::Confirmation);
  EXPECT_EQ(ReadFileBytes(AnswerFile()), kForeign) << "a foreign file is not removed after No";

  dialogs_.answers = {platform::MsgResult::Yes};
  Click(L"btnWriteAnswerFile");
  EXPECT_EQ(ReadFileBytes(AnswerFile() + L".bak"), kForeign);
  EXPECT_TRUE(media::WrittenByThisProgram(ReadFileBytes(AnswerFile())));

  // The file is now the program's own, so it is removed without being kept, and the backup of the
  // foreign one must survive.
  Click(L"btnRemoveAnswerFile");
  EXPECT_EQ(Status(), L"Antwortdatei entfernt.");
  EXPECT_FALSE(Exists(AnswerFile()));
  EXPECT_EQ(ReadFileBytes(AnswerFile() + L".bak"), kForeign);

  // A second foreign file would push the first one's backup out: nothing is written.
  const std::string second = std::string(kForeign) + "<!-- zweite -->\r\n";
  // The added XML comment makes the second file differ from the first, so the checks below can
  // tell which of them lies in which place.
  WriteFileBytes(AnswerFile(), second);
  dialogs_.messages.clear();
  Click(L"btnWriteAnswerFile");
  ASSERT_EQ(dialogs_.messages.size(), 1u);
  EXPECT_EQ(dialogs_.messages[0].kind, platform::MsgKind::Error) << "no question that could lose a file";
  EXPECT_EQ(ReadFileBytes(AnswerFile()), second);
  EXPECT_EQ(ReadFileBytes(AnswerFile() + L".bak"), kForeign);
}

// Closing the form writes the settings, so the file is read only after CloseForm, and a new form
// then has to load the same values.
TEST_F(InstallMediaTest, BoxesAndNameAreKeptInTheSettingsAndAnOlderFileLeavesThemClear) {
  Get<ui::CheckBox>(L"chkLocalAccount").SetChecked(true);
  Get<ui::CheckBox>(L"chkNoBitLocker").SetChecked(true);
  SetText(L"edtAccountName", L"J\x00f6rg & S\x00f6hne");
  CloseForm();
  platform::SettingsDocument doc;
  ASSERT_TRUE(doc.Load(ReadFileBytes(SettingsPath())));
  EXPECT_EQ(doc.ReadString(L"Form1\\chkLocalAccount_Checked", L""), L"Y");
  EXPECT_EQ(doc.ReadString(L"Form1\\chkNoBitLocker_Checked", L""), L"Y");
  EXPECT_EQ(doc.ReadString(L"Form1\\chkBypassRequirements_Checked", L""), L"N");
  EXPECT_EQ(doc.ReadString(L"Form1\\edtAccountName_Text", L""), L"J\x00f6rg & S\x00f6hne");

  MakeForm();
  ShowForm();
  EXPECT_TRUE(Get<ui::CheckBox>(L"chkLocalAccount").Checked());
  EXPECT_TRUE(Get<ui::CheckBox>(L"chkNoBitLocker").Checked());
  EXPECT_FALSE(Get<ui::CheckBox>(L"chkSkipPrivacy").Checked());
  EXPECT_EQ(Get<ui::Edit>(L"edtAccountName").Text(), L"J\x00f6rg & S\x00f6hne");
  // The form is closed before the file is replaced, as a later close would write its own settings
  // over the older file.
  CloseForm();

  WriteFileBytes(SettingsPath(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Configuration><Form1>"
                                 "<edtISOFolder_Text>D:\\w.iso</edtISOFolder_Text></Form1></Configuration>\r\n");
  MakeForm();
  ShowForm();
  EXPECT_EQ(Get<ui::Control>(L"edtISOFolder").Text(), L"D:\\w.iso") << "the older file loads as before";
  for (const wchar_t* box :
       {L"chkBypassRequirements", L"chkLocalAccount", L"chkSkipPrivacy", L"chkTakeRegion", L"chkNoBitLocker"})
    EXPECT_FALSE(Get<ui::CheckBox>(box).Checked()) << platform::ToUtf8(box);
  // This form was not given the fixture's facts, so the test asks only for some name and not for
  // "Testnutzer".
  EXPECT_FALSE(Get<ui::Edit>(L"edtAccountName").Text().empty());
}

// Runs a program and waits for its end.
DWORD RunProgram(std::wstring commandLine) {
  STARTUPINFOW si{sizeof(si)};
  PROCESS_INFORMATION pi{};
  // CreateProcessW may change the command line in place, so it needs a writable buffer; the
  // parameter is taken by value for that. If the start fails, the error code is returned in place
  // of an exit code.
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &si,
                      &pi))
    return GetLastError();
  // Waits at most two minutes. A program still running then reports STILL_ACTIVE (259), which is
  // not 0 and so fails the caller's check.
  WaitForSingleObject(pi.hProcess, 120000);
  // Starts at 1 so that a failed query does not look like success.
  DWORD code = 1;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return code;
}

// Goes the whole way from the written file through the ISO and back out, and compares the bytes at
// both ends.
TEST_F(InstallMediaTest, TheNextIsoCarriesTheAnswerFileInItsRoot) {
  MakeBootableInstallationFiles(folder_);
  ASSERT_TRUE(CopyFileW(WindowsPath(MEDIFORGE_ISO_WRITER).c_str(), Tool(L"mkisofs.exe").c_str(), FALSE));
  // 7z.exe loads its formats from 7z.dll beside it, so both are copied.
  for (const wchar_t* file : {L"7z.exe", L"7z.dll"})
    ASSERT_TRUE(CopyFileW((WindowsPath(MEDIFORGE_REAL_7ZIP) + file).c_str(), Tool(file).c_str(), FALSE));
  TickAll(L"J\x00f6rg & S\x00f6hne");
  Click(L"btnWriteAnswerFile");
  const std::string written = ReadFileBytes(AnswerFile());
  ASSERT_TRUE(media::WrittenByThisProgram(written));

  SetText(L"edtTargetDirISO", dir_ + L"ISO");
  Get<ui::RadioGroup>(L"RadioGroup1").SetItemIndex(2);  // leave ei.cfg alone
  Click(L"btnISO");
  ASSERT_EQ(Status(), L"ISO fertig.");
  const std::wstring out = dir_ + L"Ausgepackt";
  // "-y" answers any question of 7-Zip, so the hidden program cannot wait for input. "x" keeps
  // paths, so a file from the root of the ISO lands directly in the output folder, where the last
  // check looks for it.
  EXPECT_EQ(RunProgram(Tool(L"7z.exe") + L" x -y \"" + dir_ + L"ISO\\Windows.iso\" -o\"" + out +
                       L"\" autounattend.xml"),
            0u);
  EXPECT_EQ(ReadFileBytes(out + L"\\autounattend.xml"), written);
}

}  // namespace
