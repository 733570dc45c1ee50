// What "Dateien kopieren" and the ISO build delete, with links made by the Linux tools, as a
// user's folder may hold them under Wine: nothing outside the target ever changes, and
// what the delete cannot remove stops the job with its name.
#include "media/media_commands.h"
#include "window/linux_tools.h"
#include "window/media_fixture.h"

namespace {

using testing_support::Exists;
using testing_support::InstallStandin;
using testing_support::MakeUnixLink;
using testing_support::MediaTest;
using testing_support::ReadFileBytes;
using testing_support::ReadRecords;
using testing_support::RemoveUnixLink;
using testing_support::WriteFileBytes;

class TargetLinksTest : public MediaTest {
 protected:
  void SetUp() override {
    MediaTest::SetUp();
    iso_ = dir_ + L"win10.iso";
    WriteFileBytes(iso_, "iso image");
    target_ = dir_ + L"Files";
    outside_ = dir_ + L"outside";
    CreateDirectoryW(outside_.c_str(), nullptr);
    InstallStandin(Tool(L"7z.exe"), "exit 0\n");
    ChooseSource(2);
    SetText(L"edtISOFolder", iso_);
    SetText(L"edtTargetDirFiles", target_);
  }
  std::vector<std::wstring> MessageTexts() const {
    std::vector<std::wstring> texts;
    for (const auto& m : dialogs_.messages) texts.push_back(m.text);
    return texts;
  }
  std::wstring iso_, target_, outside_;
};

TEST_F(TargetLinksTest, ASourceThatCannotBeUsedIsReportedBeforeTheQuestionAndTheTargetStays) {
  const struct {
    const char* name;
    int source;
    std::wstring isoFile;
    bool sevenZip;
    std::wstring message;
  } cases[] = {
      {"mistyped ISO file", 2, dir_ + L"win1O.iso", true, media::kIsoFileMissing},
      {"no 7-Zip", 2, dir_ + L"win10.iso", false, media::kSevenZipMissing},
      {"DVD chosen and no drive", 1, dir_ + L"win10.iso", true, media::kDvdFilesMissing},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MakeInstallationFiles(target_);
    WriteFileBytes(target_ + L"\\setup.exe", "setup");
    if (!c.sevenZip) DeleteFileW(Tool(L"7z.exe").c_str());
    ChooseSource(c.source);
    Get<ui::DriveList>(L"JvDriveCombo1").SetItemIndex(-1);
    SetText(L"edtISOFolder", c.isoFile);
    dialogs_.messages.clear();
    dialogs_.answers = {platform::MsgResult::Yes};
    Click(L"btnStart");
    EXPECT_EQ(MessageTexts(), std::vector<std::wstring>{c.message}) << "no question before it";
    EXPECT_EQ(ReadFileBytes(target_ + L"\\sources\\boot.wim"), "boot");
    EXPECT_EQ(ReadFileBytes(target_ + L"\\setup.exe"), "setup");
    InstallStandin(Tool(L"7z.exe"), "exit 0\n");
    EXPECT_TRUE(ReadRecords(Tool(L"7z.exe")).empty());
  }
}

TEST_F(TargetLinksTest, ADriveRootIsRefusedBeforeTheQuestion) {
  const std::wstring stick = dir_ + L"stick";
  MakeInstallationFiles(stick);
  const testing_support::DriveLetter root(L'Y', stick, dir_);
  ASSERT_TRUE(Exists(root.Root() + L"sources\\boot.wim"));
  SetText(L"edtTargetDirFiles", root.Root());
  dialogs_.answers = {platform::MsgResult::Yes};
  Click(L"btnStart");
  EXPECT_EQ(MessageTexts(), std::vector<std::wstring>{media::kTargetNotDeletable});
  EXPECT_EQ(ReadFileBytes(stick + L"\\sources\\boot.wim"), "boot");
  EXPECT_TRUE(ReadRecords(Tool(L"7z.exe")).empty());
}

// Under Wine a link of the Linux file system to a file looks like a plain file, and one to a
// folder like a folder link, and opening either opens what it points to: the delete must
// not act through them. A hard link shares its read-only flag with its other name.
TEST_F(TargetLinksTest, LinksInTheTargetLeadNowhereOutsideAndStopTheUnpack) {
  const std::wstring file = outside_ + L"\\keep.txt", folder = outside_ + L"\\folder";
  const std::wstring readOnly = outside_ + L"\\readonly.txt";
  const struct {
    const char* name;
    const wchar_t* entry;
    std::function<bool(const std::wstring&)> make;
  } cases[] = {
      {"a link to a file outside", L"flink", [&](const std::wstring& at) { return MakeUnixLink(file, at); }},
      {"a link to a folder outside", L"dlink", [&](const std::wstring& at) { return MakeUnixLink(folder, at); }},
      {"a hard link to a read-only file outside", L"hard",
       [&](const std::wstring& at) { return CreateHardLinkW(at.c_str(), readOnly.c_str(), nullptr) != FALSE; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFileBytes(file, "keep");
    CreateDirectoryW(folder.c_str(), nullptr);
    WriteFileBytes(folder + L"\\inner.txt", "inner");
    SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_NORMAL);
    WriteFileBytes(readOnly, "read-only");
    ASSERT_TRUE(SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_READONLY));
    MakeInstallationFiles(target_);
    const std::wstring link = target_ + L"\\" + c.entry;
    ASSERT_TRUE(c.make(link));
    dialogs_.messages.clear();
    dialogs_.answers = {platform::MsgResult::Yes};
    Click(L"btnStart");

    EXPECT_EQ(ReadFileBytes(file), "keep");
    EXPECT_EQ(ReadFileBytes(folder + L"\\inner.txt"), "inner");
    EXPECT_EQ(ReadFileBytes(readOnly), "read-only");
    EXPECT_TRUE(GetFileAttributesW(readOnly.c_str()) & FILE_ATTRIBUTE_READONLY) << "the flag of the other name";
    EXPECT_FALSE(Exists(target_ + L"\\sources")) << "the rest went";
    if (Exists(link)) {
      // Wine cannot remove the link as a link: it is named and nothing is unpacked.
      EXPECT_EQ(MessageTexts(), (std::vector<std::wstring>{media::kAskDeleteTarget,
                                                           media::LeftAfterDeleteMessage({link})}));
      EXPECT_TRUE(ReadRecords(Tool(L"7z.exe")).empty()) << "7-Zip would unpack through what is left";
    } else {
      EXPECT_EQ(MessageTexts(), std::vector<std::wstring>{media::kAskDeleteTarget});
    }
    if (!RemoveUnixLink(link)) DeleteFileW(link.c_str());
    testing_support::DeleteTree(target_);
    InstallStandin(Tool(L"7z.exe"), "exit 0\n");
  }
  SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(TargetLinksTest, AnIsoFieldNamingALinkIntoTheTargetIsRefusedBeforeTheQuestion) {
  MakeInstallationFiles(target_);
  WriteFileBytes(target_ + L"\\win10.iso", "the real image");
  const std::wstring link = outside_ + L"\\win10.iso";
  ASSERT_TRUE(MakeUnixLink(target_ + L"\\win10.iso", link));
  SetText(L"edtISOFolder", link);
  dialogs_.answers = {platform::MsgResult::Yes};
  Click(L"btnStart");
  EXPECT_EQ(MessageTexts(), std::vector<std::wstring>{media::kTargetHoldsSource});
  EXPECT_EQ(ReadFileBytes(target_ + L"\\win10.iso"), "the real image");
  EXPECT_TRUE(Exists(target_ + L"\\sources\\boot.wim"));
  RemoveUnixLink(link);
}

// "Windows.iso.tmp" as a link to a file elsewhere: the shipped writer does not remove what
// it points to as a leftover, nor write into it, and the ISO page's clean-up after
// "Abbrechen" leaves it too.
TEST_F(TargetLinksTest, ALinkAsTheTemporaryImageNeverReachesItsTarget) {
  const std::wstring isoFolder = dir_ + L"ISO", victim = outside_ + L"\\victim.bin";
  const std::wstring temporary = isoFolder + L"\\Windows.iso.tmp";
  CreateDirectoryW(isoFolder.c_str(), nullptr);
  WriteFileBytes(victim, "victim");
  ASSERT_TRUE(MakeUnixLink(victim, temporary));
  MakeBootableInstallationFiles(dir_ + L"Win10");
  ChooseSource(3);
  SetText(L"edtFileFolder", dir_ + L"Win10");
  SetText(L"edtTargetDirISO", isoFolder);
  Get<ui::RadioGroup>(L"RadioGroup1").SetItemIndex(2);

  ASSERT_TRUE(CopyFileW(testing_support::WindowsPath(MEDIFORGE_ISO_WRITER).c_str(), Tool(L"mkisofs.exe").c_str(), FALSE));
  Click(L"btnISO");
  EXPECT_EQ(ReadFileBytes(victim), "victim") << "the writer left it alone";
  EXPECT_EQ(Status(), L"Fehler: ISO-Datei wurde nicht erstellt. Details im Log.");
  EXPECT_FALSE(Exists(isoFolder + L"\\Windows.iso"));

  InstallStandin(Tool(L"mkisofs.exe"), "sleep 30000\nexit 0\n");
  dialogs_.answers = {platform::MsgResult::Yes};
  ui::Button& cancel = form_->Jobs().Log().btnCancel();
  testing_support::WhenTrue([this] { return !ReadRecords(Tool(L"mkisofs.exe")).empty(); },
                            [&cancel] { SendMessageW(cancel.Handle(), BM_CLICK, 0, 0); });
  Click(L"btnISO");
  EXPECT_EQ(Status(), L"ISO-Erstellung abgebrochen.");
  EXPECT_EQ(ReadFileBytes(victim), "victim") << "the page's clean-up left it alone";
  RemoveUnixLink(temporary);
}

}  // namespace
