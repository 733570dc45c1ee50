// The page "Installations-Stick schreiben" with the stick writer the release ships: an image
// file of an installation folder whose install.wim is larger than 4 GiB, through the same
// elevated start and output pipe as a stick. Run by tests/usbstick/real_writer_test.sh, which
// makes the folder and afterwards lets independent tools judge the image; it passes the
// folder and the image in MEDIFORGE_STICK_FILES and MEDIFORGE_STICK_IMAGE.
#include <algorithm>
#include <cstdio>
#include <set>

#include "app/tools_page.h"
#include "host/app_paths.h"
#include "platform/console_process.h"
#include "window/media_fixture.h"

namespace {

using testing_support::Exists;
using testing_support::MediaTest;
using testing_support::WindowsPath;

std::wstring FromEnvironment(const wchar_t* name) {
  wchar_t value[MAX_PATH] = {};
  const DWORD length = GetEnvironmentVariableW(name, value, MAX_PATH);
  return length > 0 && length < MAX_PATH ? std::wstring(value, length) : L"";
}

class RealStickTest : public MediaTest {
 protected:
  void SetUp() override {
    MediaTest::SetUp();
    ASSERT_TRUE(CopyFileW(WindowsPath(MEDIFORGE_USB_WRITER).c_str(), Tool(L"usbwriter.exe").c_str(), FALSE));
    platform::ConsoleProcess& runner = form_->Jobs().JvCreateProcess1();
    auto original = runner.onRead;
    runner.onRead = [this, original](std::wstring_view text, bool newLine) {
      original(text, newLine);
      bars_.insert(form_->Jobs().Log().Progress());
    };
  }
  std::set<int> bars_;  // every position the bar took while the writer wrote
};

TEST_F(RealStickTest, ThePageWritesAnImageFileWhoseLargeInstallWimIsSplit) {
  const std::wstring files = FromEnvironment(L"MEDIFORGE_STICK_FILES");
  const std::wstring image = FromEnvironment(L"MEDIFORGE_STICK_IMAGE");
  ASSERT_FALSE(files.empty()) << "run by tests/usbstick/real_writer_test.sh";
  ASSERT_FALSE(image.empty());
  ChooseSource(3);
  SetText(L"edtFileFolder", files);
  form_->OpenToolsLink(host::kUsbStickLink);
  Click(L"chkImageFile");
  SetText(L"edtImageFile", image);
  ASSERT_TRUE(Get<ui::CheckBox>(L"chkVerify").Checked());
  const ULONGLONG started = GetTickCount64();
  Click(L"btnWriteStick");
  std::printf("written and read back in %.1f s\n", static_cast<double>(GetTickCount64() - started) / 1000.0);
  const std::vector<std::wstring> lines = form_->Jobs().Log().Memo1().Lines();
  for (const std::wstring& line : lines)
    if (!line.empty()) std::printf("log: %ls\n", line.c_str());
  EXPECT_TRUE(dialogs_.messages.empty());
  EXPECT_EQ(Status(), L"Image-Datei fertig. Prüfung bestanden.");
  EXPECT_NE(std::find(lines.begin(), lines.end(), L"Prüfung bestanden."), lines.end());
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                          [](const std::wstring& line) { return line.find(L"install") != std::wstring::npos; }))
      << "the writer names what it writes";
  EXPECT_TRUE(std::any_of(bars_.begin(), bars_.end(), [](int bar) { return bar > 0 && bar < 100; }))
      << "the bar moved while the writer wrote";
  EXPECT_EQ(form_->Jobs().Log().Progress(), 0);
  EXPECT_TRUE(Exists(image));
}

}  // namespace
