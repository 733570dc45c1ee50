// The settings file: what a run writes, what the next run takes back, and files that are
// broken or written at another resolution.
#include "app/placement.h"
#include "platform/settings_document.h"
#include "platform/utf8.h"
#include "window/form_fixture.h"
#include "window/standin_support.h"

namespace {

using testing_support::ClickCentre;
using testing_support::FormTest;
using testing_support::Pump;
using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;

// Drives the main window through whole runs against a settings file in the test's own folder. A
// test puts a file in place or leaves it out, then calls MakeForm, which already reads the file
// and clears old temporary files. ShowForm follows, then the user's changes, and CloseForm saves.
// What was written is read back through a SettingsDocument or as raw bytes. Form, scripted dialogs
// and folder belong to the fixture, so tests that loop over cases clear the copies a case leaves
// before the next one counts on the names being free.
class SettingsTest : public FormTest {
 protected:
  std::wstring Status() { return form_->StatusBar().Text(); }
};

// A document that does not load only marks the test as failed, and the document is returned all
// the same. A missing or broken file therefore shows up again in the caller, as reads that give
// their default values.
platform::SettingsDocument Load(const std::wstring& path) {
  platform::SettingsDocument doc;
  EXPECT_TRUE(doc.Load(ReadFileBytes(path)));
  return doc;
}

RECT WindowRect(HWND hwnd) {
  RECT rc{};
  GetWindowRect(hwnd, &rc);
  return rc;
}

// The first run has no file to start from, so every value checked here is a default the program
// wrote by itself. The defaults passed to the reads differ from the expected values, so a missing
// entry fails instead of passing unnoticed.
TEST_F(SettingsTest, FirstRunWritesTheFileWithPlacementPropertiesAndSourceChoice) {
  MakeForm();
  ShowForm();
  // Taken while the window still stands, because the handle is of no use once CloseForm has ended
  // the run. NormPos is compared with this rectangle further down.
  const RECT shown = WindowRect(form_->Handle());
  CloseForm();

  const platform::SettingsDocument doc = Load(SettingsPath());
  const platform::XmlElement& root = doc.Root();
  EXPECT_EQ(root.name, L"Configuration");
  ASSERT_EQ(root.children.size(), 1u);
  EXPECT_EQ(root.children[0].name, L"Form1");
  // The source choice is stored twice: once as a number, here 1, and once as a Y or N for each
  // radio button, checked below. A change to one form has to keep the other in step.
  EXPECT_EQ(doc.ReadString(L"Form1\\RadioButton_Checked", L""), L"1");
  EXPECT_EQ(doc.ReadString(L"Form1\\FormVersion", L""), L"0");
  EXPECT_EQ(doc.ReadInteger(L"Form1\\PixelsPerInch", 0), 96);
  EXPECT_TRUE(doc.ValueExists(L"Form1\\Flags"));
  // Only the form of the value is checked, that it parses as a position. The numbers themselves
  // are left open, unlike those of NormPos on the next line.
  EXPECT_TRUE(app::ParsePos(doc.ReadString(L"Form1\\MinMaxPos", L"")).has_value());
  EXPECT_EQ(doc.ReadString(L"Form1\\NormPos", L""),
            app::FormatPos(shown.left, shown.top, shown.right, shown.bottom));
  EXPECT_EQ(doc.ReadString(L"Form1\\edtWIMFile_Text", L""), dir_ + L"WIM\\Captured.wim");
  EXPECT_EQ(doc.ReadString(L"Form1\\edtTargetDirISO_Text", L""), dir_ + L"ISO");
  EXPECT_EQ(doc.ReadString(L"Form1\\RadioGroup1_ItemIndex", L""), L"0");
  EXPECT_EQ(doc.ReadString(L"Form1\\SV_Opened", L""), L"Y");
  EXPECT_EQ(doc.ReadString(L"Form1\\RadioButton1_Checked", L""), L"Y");
  EXPECT_EQ(doc.ReadString(L"Form1\\RadioButton3_Checked", L""), L"N");
  EXPECT_FALSE(doc.ValueExists(L"Form1\\edtTargetDirFiles_Text")) << "not a stored property";
  EXPECT_FALSE(testing_support::Exists(SettingsPath() + L".new"));
  EXPECT_FALSE(testing_support::Exists(SettingsPath() + L".bak")) << "no file was there to keep";
}

// What the first run of the round trip leaves, and the second run must find.
constexpr const wchar_t* kRoundTripVariable = L"ZHF_ROUNDTRIP_DIR";
// Both processes of the round trip are the same executable, so they share these numbers without
// passing them on. The place has to be one the screen can hold with the whole window, or the
// second run would open at the designed place.
constexpr int kLeft = 60, kTop = 50;

// The first run happens in this process and the second in a new one, so nothing kept in memory can
// pass for a value restored from the file. The new process is this test program again, told to run
// the one disabled test below, and its exit code carries the result back.
TEST_F(SettingsTest, SecondRunInAFreshProcessRestoresTextsChoiceMenuAndPlacement) {
  MakeForm();
  ShowForm();
  Get<ui::Control>(L"edtWIMFile").SetText(L"D:\\Abbilder\\Büro.wim");
  Get<ui::Control>(L"edtName").SetText(L"Windows 10 Pro");
  Get<ui::RadioGroup>(L"RadioGroup1").SetItemIndex(2);
  Get<ui::Control>(L"edtFileFolder").SetText(L"E:\\Win10");
  Get<ui::Control>(L"edtISOFolder").SetText(L"E:\\win10.iso");
  Get<ui::Control>(L"edtTargetDirISO").SetText(L"E:\\ISO");
  // A click message rather than a call that sets the state, so that the button's click handler
  // runs as it does for a user. The second run checks that the handler's effect on btnStart comes
  // back too.
  SendMessageW(Get<ui::RadioButton>(L"RadioButton3").Handle(), BM_CLICK, 0, 0);
  RECT rc{};
  GetClientRect(Get<ui::Picture>(L"imgMenu").Handle(), &rc);
  // The click on the picture closes the side menu, which the assertion below confirms before the
  // run ends. Closed is the state worth storing, since a run with default settings starts with the
  // menu open.
  ClickCentre(Get<ui::Picture>(L"imgMenu").Handle(), rc);
  SetWindowPos(form_->Handle(), nullptr, kLeft, kTop, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  Pump();
  ASSERT_TRUE(Get<ui::RadioButton>(L"RadioButton3").Checked());
  ASSERT_FALSE(form_->SV().Opened());
  CloseForm();

  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  // The path is quoted because it may hold blanks. The filter alone would not do: a test whose
  // name begins with DISABLED_ is skipped unless the second switch is given. The string must be
  // writable, since CreateProcessW may change its command line buffer.
  std::wstring command = std::wstring(L"\"") + self +
                         L"\" --gtest_filter=SettingsSecondRun.DISABLED_RestoresWhatTheFirstRunLeft "
                         L"--gtest_also_run_disabled_tests";
  // Set before the start because the new process gets its copy of the environment at that moment.
  // Clearing it afterwards does not take it away from the child.
  SetEnvironmentVariableW(kRoundTripVariable, dir_.c_str());
  STARTUPINFOW si{sizeof(si)};
  PROCESS_INFORMATION pi{};
  ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  SetEnvironmentVariableW(kRoundTripVariable, nullptr);
  ASSERT_EQ(WaitForSingleObject(pi.hProcess, 120000), WAIT_OBJECT_0);
  // Starts as a failure, so if the exit code cannot be read the test does not pass by accident.
  DWORD code = 1;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  EXPECT_EQ(code, 0u) << "the second run found something else (its output is above)";
}

// Runs only as the second process of the round trip above.
TEST(SettingsSecondRun, DISABLED_RestoresWhatTheFirstRunLeft) {
  wchar_t dir[MAX_PATH] = {};
  // The length is 0 when the variable is not set, so the test fails at once when it is started by
  // hand without the first run's folder.
  ASSERT_GT(GetEnvironmentVariableW(kRoundTripVariable, dir, MAX_PATH), 0u);
  testing_support::ScriptedDialogs dialogs;
  // The dialog host is set before the form exists and taken away after it is gone. The inner block
  // sees to that order: the form is destroyed at its end, while the host can still answer.
  platform::SetDialogHost(&dialogs);
  {
    app::TForm1 form(std::wstring(dir) + L"zhfWinMediforge.exe");
    form.Show();
    Pump();
    EXPECT_EQ(form.Get<ui::Control>(L"edtWIMFile").Text(), L"D:\\Abbilder\\Büro.wim");
    EXPECT_EQ(form.Get<ui::Control>(L"edtName").Text(), L"Windows 10 Pro");
    EXPECT_EQ(form.Get<ui::RadioGroup>(L"RadioGroup1").ItemIndex(), 2);
    EXPECT_EQ(form.Get<ui::Control>(L"edtFileFolder").Text(), L"E:\\Win10");
    EXPECT_EQ(form.Get<ui::Control>(L"edtISOFolder").Text(), L"E:\\win10.iso");
    EXPECT_EQ(form.Get<ui::Control>(L"edtTargetDirISO").Text(), L"E:\\ISO");
    EXPECT_FALSE(form.Get<ui::RadioButton>(L"RadioButton1").Checked());
    EXPECT_TRUE(form.Get<ui::RadioButton>(L"RadioButton3").Checked());
    EXPECT_FALSE(form.Get<ui::Button>(L"btnStart").Enabled()) << "the click handler ran";
    EXPECT_FALSE(form.SV().Opened());
    const RECT rc = WindowRect(form.Handle());
    EXPECT_EQ(rc.left, kLeft);
    EXPECT_EQ(rc.top, kTop);
    RECT client{};
    GetClientRect(form.Handle(), &client);
    EXPECT_EQ(client.right, 836);
    EXPECT_TRUE(dialogs.messages.empty());
  }
  Pump();
  platform::SetDialogHost(nullptr);
}

TEST_F(SettingsTest, StoredPlacementIsTakenOnlyWhenItFitsThisScreen) {
  // A probe run gives the designed place.
  MakeForm();
  ShowForm();
  const RECT designed = WindowRect(form_->Handle());
  const int w = designed.right - designed.left, h = designed.bottom - designed.top;
  // The probe only measures. Its window has to go before the loop makes the next one, and each
  // case then writes its own file before its form is made.
  form_.reset();
  Pump();

  // Each rectangle is built from the measured size, so only the named cause can decide. With "no
  // width", left and right are both 30. In the last case the top left corner is at 1000, 40, but
  // the right edge lies a whole window width further on, so checking the top left corner alone
  // would wrongly accept it.
  const struct {
    const char* name;
    int ppi;
    RECT rect;
    bool applies;
  } cases[] = {
      {"same resolution", 96, {30, 40, 30 + w, 40 + h}, true},
      {"other resolution", 144, {30, 40, 30 + w, 40 + h}, false},
      {"no width", 96, {30, 40, 30, 40 + h}, false},
      {"off the monitor", 96, {5000, 5000, 5000 + w, 5000 + h}, false},
      {"bottom right off the monitor", 96, {1000, 40, 1000 + w, 40 + h}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The file holds the resolution and the rectangle and nothing else, so a case also shows that
    // a file with most values missing is still usable.
    platform::SettingsDocument doc;
    doc.WriteInteger(L"Form1\\PixelsPerInch", c.ppi);
    doc.WriteString(L"Form1\\NormPos", app::FormatPos(c.rect.left, c.rect.top, c.rect.right, c.rect.bottom));
    WriteFileBytes(SettingsPath(), doc.Save());
    MakeForm();
    ShowForm();
    const RECT now = WindowRect(form_->Handle());
    const RECT expected = c.applies ? c.rect : designed;
    EXPECT_EQ(now.left, expected.left);
    EXPECT_EQ(now.top, expected.top);
    // The width is the same whether the stored place is taken or refused, because the stored
    // rectangles use the designed size. The "no width" case would show up here if its empty
    // rectangle were applied.
    EXPECT_EQ(now.right - now.left, w);
    form_.reset();
    Pump();
  }
}

TEST_F(SettingsTest, MaximisedWindowStoresItsNormalRectangle) {
  MakeForm();
  ShowForm();
  // Measured before the window is maximised. Afterwards GetWindowRect would give the maximised
  // rectangle, and the test would then demand the very value that must not be stored.
  const RECT normal = WindowRect(form_->Handle());
  ShowWindow(form_->Handle(), SW_MAXIMIZE);
  Pump();
  CloseForm();
  EXPECT_EQ(Load(SettingsPath()).ReadString(L"Form1\\NormPos", L""),
            app::FormatPos(normal.left, normal.top, normal.right, normal.bottom));
}

TEST_F(SettingsTest, UnusableFileIsKeptAsBakAndReplacedByAGoodOne) {
  // Well-formed XML with a valid choice of 3. The comment alone is 1024 * 1024 characters long, so
  // with its tags the file is larger than 1 MiB and only its size can be the reason to refuse it.
  const std::string tooLarge = "<Configuration><!--" + std::string(1024 * 1024, 'x') +
                               "--><Form1><RadioButton_Checked>3</RadioButton_Checked></Form1></Configuration>";
  const std::string unusable[] = {
      "<Configuration><Form1><RadioButton_Checked>3</RadioButton_Checked>",  // cut off
      "kein XML",
      "<Settings><Form1><RadioButton_Checked>3</RadioButton_Checked></Form1></Settings>",
      "<Configuration><Form1><edtName_Text>A & B</edtName_Text></Form1></Configuration>",  // a typed "&"
      "<!DOCTYPE x [<!ENTITY a \"b\">]><Configuration/>",
      "",
      tooLarge,
  };
  // An older copy is never written over: each unusable file goes to the next free name.
  const std::wstring backup = SettingsPath() + L".bak";
  // With .bak taken by an older copy, the next free name is .bak1, which is why every round
  // expects that name in the status line.
  WriteFileBytes(backup, "an older copy");
  SetFileAttributesW(backup.c_str(), FILE_ATTRIBUTE_READONLY);
  for (const std::string& text : unusable) {
    SCOPED_TRACE(text.substr(0, 80));
    WriteFileBytes(SettingsPath(), text);
    MakeForm();
    ShowForm();
    EXPECT_TRUE(Get<ui::RadioButton>(L"RadioButton1").Checked());
    EXPECT_TRUE(form_->SV().Opened());
    EXPECT_TRUE(dialogs_.messages.empty());
    EXPECT_EQ(Status(), L"Einstellungen nicht lesbar; gesichert als zhfWinMediforge_settings.xml.bak1. "
                        L"Standardwerte geladen.");
    CloseForm();
    EXPECT_EQ(Load(SettingsPath()).ReadInteger(L"Form1\\RadioButton_Checked", 0), 1);
    // Compared as a plain truth value, so a mismatch in the large case does not print a million
    // characters into the test output.
    EXPECT_TRUE(ReadFileBytes(backup + L"1") == text) << "the .bak1 holds the old bytes";
    EXPECT_TRUE(ReadFileBytes(backup) == "an older copy");
    // Frees the name for the next round. If it stayed, the next unusable file would go to .bak2
    // and the expected status would no longer fit.
    DeleteFileW((backup + L"1").c_str());
  }
  // DeleteFileW refuses a read-only file, so the attribute is taken off before the folder is
  // cleared.
  SetFileAttributesW(backup.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(SettingsTest, TwoUnusableFilesInARowLeaveBothCopies) {
  const std::string first = "kein XML", second = "<Configuration><Form1>";
  const std::wstring backup = SettingsPath() + L".bak";
  WriteFileBytes(SettingsPath(), first);
  MakeForm();
  ShowForm();
  EXPECT_EQ(Status(), L"Einstellungen nicht lesbar; gesichert als zhfWinMediforge_settings.xml.bak. "
                      L"Standardwerte geladen.");
  CloseForm();
  // Replaces the good file that the first CloseForm has just saved. The second run thus meets a
  // new unusable file while .bak still holds the first, and has to move on to .bak1.
  WriteFileBytes(SettingsPath(), second);
  MakeForm();
  ShowForm();
  EXPECT_EQ(Status(), L"Einstellungen nicht lesbar; gesichert als zhfWinMediforge_settings.xml.bak1. "
                      L"Standardwerte geladen.");
  CloseForm();
  EXPECT_TRUE(ReadFileBytes(backup) == first);
  EXPECT_TRUE(ReadFileBytes(backup + L"1") == second);
  // A good file after them says nothing.
  MakeForm();
  ShowForm();
  EXPECT_EQ(Status().find(L"Einstellungen"), std::wstring::npos);
  CloseForm();
  EXPECT_FALSE(testing_support::Exists(backup + L"2"));
}

TEST_F(SettingsTest, FileThatCannotBeReadIsNeverWrittenOver) {
  platform::SettingsDocument stored;
  stored.WriteInteger(L"Form1\\RadioButton_Checked", 3);
  stored.WriteString(L"Form1\\edtName_Text", L"Mein Abbild");
  const std::string bytes = stored.Save();
  // Another program holds the file without sharing while the window starts. (Wine does not
  // let a byte-range lock stop a read, so that kind of lock cannot be shown here.)
  WriteFileBytes(SettingsPath(), bytes);
  // Share mode 0 makes every other attempt to open the file fail until the handle is closed. It
  // stays open throughout MakeForm, where the settings are read.
  HANDLE held =
      CreateFileW(SettingsPath().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  MakeForm();
  CloseHandle(held);  // free again long before the run ends
  ShowForm();
  EXPECT_TRUE(Get<ui::RadioButton>(L"RadioButton1").Checked()) << "the defaults";
  EXPECT_TRUE(dialogs_.messages.empty());
  // Compared only up to the opening bracket, since the text after it gives the cause and is not
  // fixed here.
  const std::wstring start = L"Einstellungen nicht lesbar: " + SettingsPath() + L" (";
  EXPECT_EQ(Status().substr(0, start.size()), start) << "the status line names the file";
  CloseForm();
  EXPECT_TRUE(dialogs_.messages.empty()) << "readable by the end: kept aside, then saved";
  EXPECT_TRUE(ReadFileBytes(SettingsPath() + L".bak") == bytes) << "the file was kept before the save";
  // The choice is 1 and not the stored 3: the run started with the defaults and saved those. The
  // user's old values survive only in the .bak file checked above.
  EXPECT_EQ(Load(SettingsPath()).ReadInteger(L"Form1\\RadioButton_Checked", 0), 1);

  // A folder in the file's place cannot be read either, and stays when the user gives up.
  DeleteFileW(SettingsPath().c_str());
  // The copy from the first half has to go, or the last check, that no .bak was made for the
  // folder, would find it.
  DeleteFileW((SettingsPath() + L".bak").c_str());
  ASSERT_TRUE(CreateDirectoryW(SettingsPath().c_str(), nullptr));
  MakeForm();
  ShowForm();
  EXPECT_TRUE(Get<ui::RadioButton>(L"RadioButton1").Checked());
  EXPECT_EQ(Status(), L"Einstellungen nicht lesbar: " + SettingsPath() + L" ist ein Ordner. Standardwerte geladen.");
  // The answer to the error box of the save. "No" ends the attempts, so one box is expected and
  // the folder stays in place.
  dialogs_.answers = {platform::MsgResult::No};
  CloseForm();
  ASSERT_EQ(dialogs_.messages.size(), 1u);
  EXPECT_EQ(dialogs_.messages[0].kind, platform::MsgKind::Error);
  EXPECT_TRUE(testing_support::IsFolder(SettingsPath()));
  EXPECT_FALSE(testing_support::Exists(SettingsPath() + L".bak"));
}

TEST_F(SettingsTest, StaleTemporaryFilesOfAnEarlierRunDoNotBlockTheSave) {
  const std::wstring stale = SettingsPath() + L".new";
  WriteFileBytes(stale, "left over");
  SetFileAttributesW(stale.c_str(), FILE_ATTRIBUTE_READONLY);
  // Read-only and held open without sharing, the stale file can be neither opened nor deleted
  // while the form lives. The save succeeds only if it writes to a temporary file of another name.
  HANDLE held = CreateFileW(stale.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  MakeForm();
  ShowForm();
  SendMessageW(Get<ui::RadioButton>(L"RadioButton3").Handle(), BM_CLICK, 0, 0);
  Pump();
  CloseForm();
  CloseHandle(held);
  EXPECT_EQ(Load(SettingsPath()).ReadInteger(L"Form1\\RadioButton_Checked", 0), 3);
  WIN32_FIND_DATAW found{};
  HANDLE find = FindFirstFileW((dir_ + L"Tools\\*.new").c_str(), &found);
  size_t count = 0;
  if (find != INVALID_HANDLE_VALUE) {
    // FindFirstFileW has already delivered the first match, so it is counted before the next one
    // is asked for. With no match at all the handle is invalid and the count stays 0.
    do ++count;
    while (FindNextFileW(find, &found));
    FindClose(find);
  }
  EXPECT_EQ(count, 1u) << "only the stale file; the save left no temporary file of its own";
  SetFileAttributesW(stale.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(SettingsTest, NothingIsWrittenBeforeTheEndOfTheRun) {
  MakeForm();
  ShowForm();
  SendMessageW(Get<ui::RadioButton>(L"RadioButton2").Handle(), BM_CLICK, 0, 0);
  Pump();
  // The click has been handled by now, so a program that saved on each change would already have
  // made the file.
  EXPECT_FALSE(testing_support::Exists(SettingsPath()));
  CloseForm();
  EXPECT_EQ(Load(SettingsPath()).ReadInteger(L"Form1\\RadioButton_Checked", 0), 2);
}

// The same settings in every encoding a file may declare: the letters come back as they
// were written, and the next save writes them as UTF-8.
std::string Utf16Bytes(const std::wstring& text, bool bigEndian) {
  // The byte order mark comes first, FE FF for big endian and FF FE for little endian. It tells
  // the reader the byte order, which the declaration "UTF-16" leaves open.
  std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (wchar_t c : text) {
    // The euro sign, 20AC, splits into high 20 and low AC: big endian writes 20 AC, little endian
    // AC 20. On Windows a wchar_t is already one UTF-16 unit, so pairs need no special care.
    const char high = static_cast<char>(c >> 8), low = static_cast<char>(c & 0xFF);
    out += bigEndian ? std::string{high, low} : std::string{low, high};
  }
  return out;
}

TEST_F(SettingsTest, SettingsInEveryReadableEncodingKeepTheirLetters) {
  // "Übung – 5 €" holds letters that exist in both 8-bit encodings, except the dash and the
  // euro sign, which only Windows-1252 has.
  const std::wstring body = L"<Configuration><Form1><edtName_Text>%s</edtName_Text>"
                            L"<RadioButton_Checked>3</RadioButton_Checked></Form1></Configuration>";
  auto document = [&body](const std::wstring& declaration, const std::wstring& name) {
    std::wstring text = declaration + body;
    text.replace(text.find(L"%s"), 2, name);
    return text;
  };
  // Keeps only the low byte of each character, which is right up to 00FF: "Ü" is 00DC and becomes
  // DC. The dash and the euro sign lie above that and would turn into other characters, so the
  // texts below carry a "~" in their place.
  auto latin1 = [](const std::wstring& text) {
    std::string out;
    for (wchar_t c : text) out.push_back(static_cast<char>(c));
    return out;
  };
  const std::wstring umlauts = L"Übung Größe ß", euro = L"Übung \x2013 5 \x20AC";
  std::string windows1252 = latin1(document(L"<?xml version=\"1.0\" encoding=\"windows-1252\"?>", L"Übung ~ 5 ~"));
  // The order of these two lines matters, as each search finds the first "~" still left. The first
  // becomes 96, the dash, and the second 80, the euro sign, which gives the same text as the
  // variable euro.
  windows1252[windows1252.find('~')] = '\x96';
  windows1252[windows1252.find('~')] = '\x80';
  std::string latin9 = latin1(document(L"<?xml version='1.0' encoding='iso-8859-15'?>", L"Übung 5 ~ Größe"));
  latin9[latin9.find('~')] = '\xA4';  // the euro sign in ISO-8859-15
  const struct {
    const char* name;
    std::string bytes;
    std::wstring value;
  } cases[] = {
      {"UTF-8 without a declaration", platform::ToUtf8(document(L"", umlauts)), umlauts},
      {"UTF-8 with a byte order mark",
       "\xEF\xBB\xBF" + platform::ToUtf8(document(L"<?xml version=\"1.0\" encoding=\"utf-8\"?>", umlauts)), umlauts},
      {"UTF-16 little endian",
       Utf16Bytes(document(L"<?xml version=\"1.0\" encoding=\"UTF-16\"?>", euro), false),
       euro},
      {"UTF-16 big endian", Utf16Bytes(document(L"<?xml version='1.0' encoding='UTF-16'?>", euro), true), euro},
      {"ISO-8859-1", latin1(document(L"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>", umlauts)), umlauts},
      {"ISO-8859-1 by another name", latin1(document(L"<?xml version=\"1.0\" encoding=\"latin1\" ?>", umlauts)),
       umlauts},
      {"Windows-1252", windows1252, euro},
      {"ISO-8859-15 with its euro sign", latin9, L"Übung 5 \x20AC Größe"},
      {"US-ASCII", latin1(document(L"<?xml version=\"1.0\" encoding=\"US-ASCII\"?>", L"Uebung")), L"Uebung"},
      {"utf8", platform::ToUtf8(document(L"<?xml version=\"1.0\" encoding=\"utf8\"?>", umlauts)), umlauts},
      {"UTF-8 in capitals", platform::ToUtf8(document(L"<?xml version=\"1.0\" encoding=\"UTF8\"?>", umlauts)),
       umlauts},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DeleteFileW((SettingsPath() + L".bak").c_str());
    WriteFileBytes(SettingsPath(), c.bytes);
    MakeForm();
    ShowForm();
    EXPECT_EQ(Get<ui::Control>(L"edtName").Text(), c.value);
    EXPECT_TRUE(Get<ui::RadioButton>(L"RadioButton3").Checked());
    CloseForm();
    EXPECT_FALSE(testing_support::Exists(SettingsPath() + L".bak")) << "a usable file needs no copy";
    const std::string saved = ReadFileBytes(SettingsPath());
    // Searching backwards from position 0 can only match at the start, so this checks that the
    // saved file begins with the UTF-8 declaration, whatever encoding it was read in.
    EXPECT_EQ(saved.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u);
    EXPECT_EQ(Load(SettingsPath()).ReadString(L"Form1\\edtName_Text", L""), c.value);
  }
}

TEST_F(SettingsTest, SettingsWhoseBytesDoNotFitTheirEncodingAreKeptAsBak) {
  // The literal is split after DC because "b" is a hex digit and would otherwise be read as part
  // of the escape. The byte DC opens a two-byte sequence in UTF-8, and "b" cannot be its second
  // byte, so the text is invalid there.
  const std::string body = "<Configuration><Form1><RadioButton_Checked>3</RadioButton_Checked>"
                           "<edtName_Text>\xDC"  "bung</edtName_Text></Form1></Configuration>";
  const std::string cases[] = {
      body,                                                                       // "Ü" in Latin-1, read as UTF-8
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + body,                        // the same, declared
      "<?xml version=\"1.0\" encoding=\"US-ASCII\"?>" + body,                     // a byte above 127 in ASCII
      "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>" + body,
      "<?xml version=\"1.0\" encoding=\"windows-1252\"?>" + body + "<!--\x81-->",  // undefined in 1252
      "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + body,       // mark and declaration differ
      "<?xml version=\"1.0\" encoding=\"UTF-16\"?>" + body,                       // UTF-16 without its mark
      Utf16Bytes(L"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><Configuration/>", false),
      "<?xml version=\"1.0\" encoding=ISO-8859-1?>" + body,                       // a broken declaration
  };
  const std::wstring backup = SettingsPath() + L".bak";
  for (const std::string& bytes : cases) {
    SCOPED_TRACE(bytes.substr(0, 60));
    // Each round starts without a .bak, so the copy goes to that name and the comparison below
    // sees the bytes of this case.
    DeleteFileW(backup.c_str());
    WriteFileBytes(SettingsPath(), bytes);
    MakeForm();
    ShowForm();
    EXPECT_TRUE(Get<ui::RadioButton>(L"RadioButton1").Checked()) << "the defaults, not half-read values";
    CloseForm();
    EXPECT_TRUE(ReadFileBytes(backup) == bytes) << "the file is kept as it was";
    EXPECT_EQ(Load(SettingsPath()).ReadInteger(L"Form1\\RadioButton_Checked", 0), 1);
  }
}

TEST_F(SettingsTest, WhereTheBakCannotBeMadeANumberedCopyIsMade) {
  const std::string unusable = "kein XML";
  const std::wstring bak = SettingsPath() + L".bak";
  auto numbered = [&bak](int n) { return bak + std::to_wstring(n); };
  // The names are tried in the order .bak, .bak1 up to .bak9, and a folder blocks a name just as a
  // file does. In the third case .bak and .bak1 are folders and .bak2 is an older copy, so the
  // file goes to .bak3. The last case fills all ten names.
  const struct {
    const char* name;
    std::vector<std::wstring> folders;  // folders in the way
    std::vector<std::wstring> older;    // numbered copies of earlier runs, never written over
    std::wstring copy;                  // where the file is kept; empty: nowhere, so it stays
  } cases[] = {
      {"nothing in the way", {}, {}, bak},
      {"a folder named .bak", {bak}, {}, numbered(1)},
      {"folders .bak and .bak1, an older .bak2", {bak, numbered(1)}, {numbered(2)}, numbered(3)},
      {"every name taken",
       {bak, numbered(1), numbered(2), numbered(3), numbered(4)},
       {numbered(5), numbered(6), numbered(7), numbered(8), numbered(9)},
       L""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const std::wstring& f : c.folders) ASSERT_TRUE(CreateDirectoryW(f.c_str(), nullptr));
    for (const std::wstring& f : c.older) WriteFileBytes(f, "an older copy");
    WriteFileBytes(SettingsPath(), unusable);
    MakeForm();
    ShowForm();
    const std::wstring status = Status();
    // Cleared so that the count below covers the save alone. The answer "No" is needed only where
    // no copy can be made; in the other cases no box is expected to use it.
    dialogs_.messages.clear();
    dialogs_.answers = {platform::MsgResult::No};
    CloseForm();
    if (c.copy.empty()) {
      EXPECT_TRUE(ReadFileBytes(SettingsPath()) == unusable) << "not written over without a copy";
      ASSERT_EQ(dialogs_.messages.size(), 1u) << "the values of the run are not lost in silence";
      EXPECT_NE(dialogs_.messages[0].text.find(L".bak bis .bak9 sind belegt"), std::wstring::npos);
      EXPECT_EQ(status, L"Einstellungen nicht lesbar; keine Sicherung möglich, die Datei bleibt unverändert. "
                        L"Standardwerte geladen.");
    } else {
      EXPECT_TRUE(ReadFileBytes(c.copy) == unusable);
      // The status line gives the name of the copy without its folder, so the path is cut after
      // the last backslash, leaving for example zhfWinMediforge_settings.xml.bak3.
      EXPECT_TRUE(status.ends_with(c.copy.substr(c.copy.find_last_of(L'\\') + 1) + L". Standardwerte geladen."))
          << status;
      EXPECT_EQ(Load(SettingsPath()).ReadInteger(L"Form1\\RadioButton_Checked", 0), 1);
    }
    for (const std::wstring& f : c.older) EXPECT_TRUE(ReadFileBytes(f) == "an older copy");
    // Folders need RemoveDirectoryW, as DeleteFileW works on files only. Both kinds must be gone
    // before the next case creates its own set of obstacles.
    for (const std::wstring& f : c.folders) EXPECT_TRUE(RemoveDirectoryW(f.c_str()));
    DeleteFileW(bak.c_str());
    for (int n = 1; n <= 9; ++n) DeleteFileW(numbered(n).c_str());
  }
}

TEST_F(SettingsTest, TemporaryFilesOfEndedSavesAreRemovedAtStart) {
  // A running program of another process id: a stand-in that waits.
  const std::wstring waiter = dir_ + L"Tools\\waiter.exe";
  testing_support::InstallStandin(waiter, "pid\nsleep 60000\n");
  STARTUPINFOW si{sizeof(si)};
  PROCESS_INFORMATION pi{};
  std::wstring command = L"\"" + waiter + L"\"";
  ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  const std::wstring own = std::to_wstring(GetCurrentProcessId()), running = std::to_wstring(pi.dwProcessId);
  const std::wstring base = SettingsPath() + L".";
  // A temporary file's name carries the process id of its writer and a number. The cases vary one
  // thing at a time: a writer that has ended, this process, another process still running, a file
  // in use, and names that do not follow the pattern or belong to another file.
  const struct {
    std::wstring name;
    bool removed;
  } cases[] = {
      {base + L"4000000000-17.new", true},              // its writer has ended
      {base + own + L"-3.new", true},                   // this program's own, from before
      {base + running + L"-5.new", false},              // its writer still runs
      {base + own + L"-4.new", false},                  // held open below, as while being written
      {SettingsPath() + L".new", false},                // not a name a save writes
      {base + L"12-x.new", false},
      {dir_ + L"Tools\\other.xml.12-3.new", false},
  };
  for (const auto& c : cases) WriteFileBytes(c.name, "left over");
  // Opened without sharing, so the file cannot be deleted although its name carries this program's
  // own id. That is the only difference from the -3 file, which has to go.
  HANDLE held = CreateFileW((base + own + L"-4.new").c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  MakeForm();
  // The clean-up is over once MakeForm returns, so the handle and the waiting process can be let
  // go here. Before that, ending the waiter would turn the -5 file into one whose writer has
  // ended.
  CloseHandle(held);
  TerminateProcess(pi.hProcess, 0);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  // A file must exist exactly when it was not to be removed, so the two values have to differ.
  // Checked before CloseForm, so the run's own save cannot affect the result.
  for (const auto& c : cases) EXPECT_NE(testing_support::Exists(c.name), c.removed) << testing::PrintToString(c.name);
  ShowForm();
  CloseForm();
  for (const auto& c : cases) DeleteFileW(c.name.c_str());
}

}  // namespace
