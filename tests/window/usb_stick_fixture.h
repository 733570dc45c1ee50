#pragma once
// The main window on the Tools sub-page "Installations-Stick schreiben", with a stand-in stick
// writer that lists three disks and writes what its test scripts.
#include <algorithm>
#include <string>
#include <vector>

#include "app/tools_page.h"
#include "host/app_paths.h"
#include "platform/console_process.h"
#include "platform/elevated_output.h"
#include "window/media_fixture.h"

namespace testing_support {


// The listing: a stick, one too small for large files, a disk holding the running Windows.
inline constexpr const char* kStickListing =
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
    WriteFileBytes(files_ + L"\\sources\\install.wim", "wim");  // Windows can be installed from it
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
    InstallStandin(Writer(), kStickListing + writing);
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

}  // namespace testing_support
