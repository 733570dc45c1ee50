// Page "2a. ISO-Datei" with the ISO writer the release ships in Tools and without toupper:
// the image is built from an installation folder with test boot programs, its progress
// reaches the log and the bar, and its boot entries are checked.
#include <algorithm>

#include "media/media_commands.h"
#include "window/media_fixture.h"

namespace {

using testing_support::Exists;
using testing_support::MediaTest;
using testing_support::WindowsPath;
using testing_support::WriteFileBytes;

class RealIsoBuildTest : public MediaTest {
 protected:
  void SetUp() override {
    MediaTest::SetUp();
    ASSERT_TRUE(CopyFileW(WindowsPath(MEDIFORGE_ISO_WRITER).c_str(), Tool(L"mkisofs.exe").c_str(), FALSE));
    source_ = dir_ + L"Quelle mit Ümlaut";
    isoFolder_ = dir_ + L"ISO";
    MakeBootableInstallationFiles(source_);
    WriteFileBytes(source_ + L"\\sources\\Grüße ζωή.txt", "Grüße");
    WriteFileBytes(source_ + L"\\sources\\install.wim", std::string(8 << 20, 'W'));
    SetText(L"edtTargetDirISO", isoFolder_);
    Get<ui::RadioGroup>(L"RadioGroup1").SetItemIndex(2);  // leave ei.cfg alone
    platform::ConsoleProcess& runner = form_->Jobs().JvCreateProcess1();
    auto original = runner.onRead;
    runner.onRead = [this, original](std::wstring_view text, bool newLine) {
      original(text, newLine);
      highestBar_ = std::max(highestBar_, form_->Jobs().Log().ProgressBar1().Position());
    };
  }
  std::vector<std::wstring> LogLines() {
    ui::LogView& log = form_->Jobs().Log().Memo1();
    std::vector<std::wstring> lines;
    for (size_t i = 0; i < log.LineCount(); ++i) lines.emplace_back(log.Line(i));
    return lines;
  }
  bool LogHas(const std::wstring& line) {
    const auto lines = LogLines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  std::wstring source_, isoFolder_;
  int highestBar_ = 0;
};

TEST_F(RealIsoBuildTest, TheShippedWriterBuildsABootableImageWithBothOptionStrings) {
  for (const int sourceKind : {3, 2}) {  // the folder source (option string A), an unpacked image (B)
    SCOPED_TRACE(sourceKind);
    form_->Jobs().Log().Memo1().SetText(L"");
    highestBar_ = 0;
    ChooseSource(sourceKind);
    SetText(sourceKind == 3 ? L"edtFileFolder" : L"edtTargetDirFiles", source_);
    Click(L"btnISO");
    EXPECT_EQ(Status(), L"ISO fertig.");
    EXPECT_TRUE(dialogs_.messages.empty());
    EXPECT_TRUE(LogHas(L"Hinweis: Tools\\toupper.exe fehlt; die Dateinamen bleiben unverändert."));
    EXPECT_TRUE(LogHas(L"Prüfung: Windows.iso startet mit BIOS und UEFI."));
    const auto lines = LogLines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [](const std::wstring& l) { return l.find(L"% done, estimate finish ") != l.npos; }));
    EXPECT_GT(highestBar_, 0) << "the bar moved";
    EXPECT_EQ(form_->Jobs().Log().ProgressBar1().Position(), 0);
    HANDLE image = CreateFileW((isoFolder_ + L"\\Windows.iso").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                               OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(image, INVALID_HANDLE_VALUE);
    LARGE_INTEGER size{};
    GetFileSizeEx(image, &size);
    CloseHandle(image);
    EXPECT_GT(size.QuadPart, 8 << 20);
    EXPECT_EQ(size.QuadPart % 2048, 0);
  }
}

TEST_F(RealIsoBuildTest, AWriterFailureIsReportedAndLeavesNoImage) {
  DeleteFileW((source_ + L"\\boot\\etfsboot.com").c_str());
  ChooseSource(3);
  SetText(L"edtFileFolder", source_);
  Click(L"btnISO");
  EXPECT_EQ(Status(), L"Fehler: ISO-Datei wurde nicht erstellt. Details im Log.");
  EXPECT_TRUE(LogHas(L"Fehler: Die Startdatei fehlt im Quellordner. Datei: " + source_ + L"\\boot\\etfsboot.com"));
  EXPECT_FALSE(Exists(isoFolder_ + L"\\Windows.iso"));
}

// The program folder as the release unpacks it: the writer and the ei.cfg template in Tools,
// and the page's first choice, "Ei.cfg kopieren (Windows 8)", left as it comes.
TEST_F(RealIsoBuildTest, TheFirstImageFromTheReleaseBuildsWithTheDefaultChoice) {
  const std::wstring shipped = WindowsPath(MEDIFORGE_RELEASE_TOOLS) + L"ei.cfg";
  ASSERT_TRUE(CopyFileW(shipped.c_str(), Tool(L"ei.cfg").c_str(), FALSE));
  EXPECT_EQ(testing_support::ReadFileBytes(shipped), "[Channel]\r\nRetail\r\n");
  CloseForm();  // a fresh window, with the page as it comes
  DeleteFileW(SettingsPath().c_str());
  MakeForm();
  ShowForm();
  ChooseSource(3);
  SetText(L"edtFileFolder", source_);
  SetText(L"edtTargetDirISO", isoFolder_);
  EXPECT_EQ(Get<ui::RadioGroup>(L"RadioGroup1").ItemIndex(), 0);
  Click(L"btnISO");
  EXPECT_TRUE(dialogs_.messages.empty());
  EXPECT_EQ(Status(), L"ISO fertig.");
  EXPECT_TRUE(Exists(isoFolder_ + L"\\Windows.iso"));
  EXPECT_EQ(testing_support::ReadFileBytes(source_ + L"\\sources\\ei.cfg"), "[Channel]\r\nRetail\r\n")
      << "the template went onto the medium, and so into the image";
}

}  // namespace
