// The stick page while its writer runs and afterwards: "Abbrechen", a second start, a
// foreign client on the output pipe, failures, and the choices kept in the settings.
#include <aclapi.h>
#include <sddl.h>

#include <regex>

#include "media/usb_stick_commands.h"
#include "platform/settings_document.h"
#include "window/usb_stick_fixture.h"

namespace {

using testing_support::Exists;
using testing_support::InstallStandin;
using testing_support::ReadFileBytes;
using testing_support::ReadRecords;
using testing_support::UsbStickTest;
using testing_support::WriteFileBytes;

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
    // A line of this run: the same line of the run before is still in the log (the last
    // line so far may yet be taken over by the run's first).
    const size_t from = std::max<size_t>(LogLines().size(), 1) - 1;
    testing_support::WhenTrue(
        [this, from] {
          const auto lines = LogLines();
          return lines.size() > from && std::find(lines.begin() + static_cast<std::ptrdiff_t>(from), lines.end(),
                                                  L" 10.00% geschrieben: setup.exe") != lines.end();
        },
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

namespace {

// The writer's output pipe: a random name, open to the user and the administrators only,
// one instance, which nobody else can add to.
TEST(OutputPipe, HasARandomNameOneInstanceAndOnlyTheUserAndAdministratorsMayOpenIt) {
  platform::OutputPipe first = platform::CreateOutputPipe();
  platform::OutputPipe second = platform::CreateOutputPipe();
  ASSERT_TRUE(first.server.Valid());
  EXPECT_TRUE(std::regex_match(first.name, std::wregex(LR"(\\\\\.\\pipe\\ZhfMediforgeOutput-[0-9a-f]{32})")));
  EXPECT_NE(first.name, second.name);
  // A second instance of the name is refused, whoever asks.
  HANDLE again = CreateNamedPipeW(first.name.c_str(), PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE, PIPE_UNLIMITED_INSTANCES, 0,
                                  0, 0, nullptr);
  EXPECT_EQ(again, INVALID_HANDLE_VALUE);
  if (again != INVALID_HANDLE_VALUE) CloseHandle(again);

  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  ASSERT_EQ(GetSecurityInfo(first.server.Get(), SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl,
                            nullptr, &descriptor),
            static_cast<DWORD>(ERROR_SUCCESS));
  ASSERT_NE(dacl, nullptr) << "a missing list would let everyone in";
  std::vector<std::wstring> allowed;
  for (DWORD i = 0; i < dacl->AceCount; ++i) {
    void* ace = nullptr;
    ASSERT_TRUE(GetAce(dacl, i, &ace));
    ASSERT_EQ(static_cast<ACE_HEADER*>(ace)->AceType, ACCESS_ALLOWED_ACE_TYPE);
    wchar_t* sid = nullptr;
    ASSERT_TRUE(ConvertSidToStringSidW(&static_cast<ACCESS_ALLOWED_ACE*>(ace)->SidStart, &sid));
    allowed.emplace_back(sid);
    LocalFree(sid);
  }
  LocalFree(descriptor);
  HANDLE token = nullptr;
  ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
  char user[256];
  DWORD size = 0;
  ASSERT_TRUE(GetTokenInformation(token, TokenUser, user, sizeof(user), &size));
  CloseHandle(token);
  wchar_t* self = nullptr;
  ASSERT_TRUE(ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(user)->User.Sid, &self));
  const std::vector<std::wstring> expected = {self, L"S-1-5-32-544"};  // the user, the administrators
  LocalFree(self);
  EXPECT_EQ(allowed, expected);
}

}  // namespace
