/*
 * Checks the command lines for the external tools, the paths inside a set of Windows installation
 * files, the rule for folders that must not be emptied, and the messages about them. The builders
 * join plain strings, so the tests compare whole texts, where a lost blank or quote shows at once.
 * The program folder is passed with a trailing backslash, the ISO folder without one.
 */
#include "media/media_commands.h"

#include <gtest/gtest.h>

namespace {

using namespace media;

// The tool paths are joined straight to this, so the backslash at the end matters. The folder
// check has to recognise the same folder without it and in another case.
const std::wstring kAppDir = L"C:\\WinMedia\\";

TEST(MediaCommands, SevenZipUnpacksTheIsoIntoTheTarget) {
  // The x command keeps the folder structure, and -y answers the prompts with yes, so the tool
  // does not wait for input. The folder must follow -o without a blank.
  EXPECT_EQ(SevenZipCommand(kAppDir, L"D:\\iso\\win10.iso", L"C:\\WinMedia\\Files"),
            L"C:\\WinMedia\\Tools\\7z.exe x -y \"D:\\iso\\win10.iso\" -o\"C:\\WinMedia\\Files\"");
}

TEST(MediaCommands, ToupperRunsOverAllInstallationFiles) {
  EXPECT_EQ(ToupperCommand(kAppDir, L"C:\\Win10"), L"C:\\WinMedia\\Tools\\toupper.exe -i -l -v -r \"C:\\Win10\\*\"");
}

TEST(MediaCommands, MkisofsTakesOptionStringAForAFolderAndBForCopiedFiles) {
  // The flag changes only the options before -duplicates-once: false adds -force-uppercase and
  // puts -udf before -r. The rest is the same for both, including the file name Windows.iso, which
  // is added to the ISO folder.
  EXPECT_EQ(MkisofsCommand(kAppDir, true, L"C:\\WinMedia\\ISO", L"C:\\Win10"),
            L"C:\\WinMedia\\Tools\\mkisofs.exe -iso-level 4 -r -udf -duplicates-once -volid \"WinSetup\" -hide "
            L"boot.catalog -hide-udf boot.catalog -b \"boot/etfsboot.com\" -no-emul-boot -boot-load-size 8 "
            L"-eltorito-platform efi -b \"efi/microsoft/boot/efisys.bin\" -no-emul-boot -o "
            L"\"C:\\WinMedia\\ISO\\Windows.iso\" \"C:\\Win10\"");
  EXPECT_EQ(MkisofsCommand(kAppDir, false, L"C:\\WinMedia\\ISO", L"C:\\WinMedia\\Files"),
            L"C:\\WinMedia\\Tools\\mkisofs.exe -iso-level 4 -udf -r -force-uppercase -duplicates-once -volid "
            L"\"WinSetup\" -hide boot.catalog -hide-udf boot.catalog -b \"boot/etfsboot.com\" -no-emul-boot "
            L"-boot-load-size 8 -eltorito-platform efi -b \"efi/microsoft/boot/efisys.bin\" -no-emul-boot -o "
            L"\"C:\\WinMedia\\ISO\\Windows.iso\" \"C:\\WinMedia\\Files\"");
}

TEST(MediaCommands, ExplorerSelectsTheIsoFolder) {
  EXPECT_EQ(ExplorerParameters(L"C:\\WinMedia\\ISO"), L"/e,/ select,\"C:\\WinMedia\\ISO\"");
  EXPECT_EQ(ExplorerParameters(L""), L"/e,/ select,\"\"");
}

TEST(MediaPaths, EiCfgPagesAddOneTrailingBackslashTheIsoBuildDoesNot) {
  // Both spellings of the folder must give the same text, without a doubled backslash.
  for (const wchar_t* folder : {L"C:\\Win10", L"C:\\Win10\\"}) {
    EXPECT_EQ(SourcesFolderText(folder), L"C:\\Win10\\sources\\") << folder;
    EXPECT_EQ(SourcesEiCfgText(folder), L"C:\\Win10\\sources\\ei.cfg") << folder;
  }
  // These two put the separator in themselves, so they expect a folder without a trailing
  // backslash. An empty folder gives a path that begins with one.
  EXPECT_EQ(MediumEiCfgPath(L"C:\\Win10"), L"C:\\Win10\\sources\\ei.cfg");
  EXPECT_EQ(BootWimPath(L"C:\\WinMedia\\Files"), L"C:\\WinMedia\\Files\\sources\\boot.wim");
  EXPECT_EQ(BootWimPath(L""), L"\\sources\\boot.wim");
}

TEST(MediaPaths, FoldersThatMustNeverBeEmptied) {
  // Drive roots, shares and the program folder are protected, with or without a final backslash
  // and in either case. A folder below the program folder may be emptied. The comparison has to
  // end at a separator, or C:\WinMediaFiles would count as C:\WinMedia.
  const struct {
    const wchar_t* path;
    bool isProtected;
  } cases[] = {
      {L"C:\\", true},
      {L"c:", true},
      {L"\\\\server\\share", true},
      {L"\\\\server\\share\\", true},
      {L"C:\\WinMedia", true},          // the program folder
      {L"c:\\winmedia\\", true},
      {L"C:\\WinMedia\\Files", false},
      {L"C:\\WinMediaFiles", false},    // merely starts like it
      {L"D:\\Files", false},
      {L"\\\\server\\share\\Files", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsProtectedFolder(c.path, kAppDir), c.isProtected) << testing::PrintToString(c.path);
  // Emptying a parent would delete the program folder along with it.
  EXPECT_TRUE(IsProtectedFolder(L"C:\\Tools", L"C:\\Tools\\App\\")) << "a folder that holds the program folder";
}

TEST(MediaTexts, MessagesJoinTheirPieces) {
  EXPECT_EQ(FilesMissingMessage(L"C:\\Win10"),
            L"Fehler: Windows-Installationsdateien in C:\\Win10 nicht gefunden.\rBitte erst entpacken oder "
            L"Quell-Ordner angeben.");
  EXPECT_EQ(MkisofsMissingMessage(kAppDir), L"Fehler: mkisofs.exe in C:\\WinMedia\\Tools nicht gefunden.");
  // STREQ compares the characters; EXPECT_EQ on two character pointers would compare addresses.
  EXPECT_STREQ(kAskDeleteTarget, L"Das Verzeichnis mit den Quelldateien existiert bereits.\rSoll es gelöscht werden?");
  const std::wstring start =
      L"Fehler: Der Zielordner konnte nicht ganz gelöscht werden; es wird nichts kopiert oder entpackt. Übrig ist:";
  EXPECT_EQ(LeftAfterDeleteMessage({L"C:\\F\\link"}), start + L"\rC:\\F\\link");
  const std::vector<std::wstring> seven = {L"1", L"2", L"3", L"4", L"5", L"6", L"7"};
  // Five paths are listed and the others only counted: 7 - 5 = 2.
  EXPECT_EQ(LeftAfterDeleteMessage(seven), start + L"\r1\r2\r3\r4\r5\rund 2 weitere.") << "a long list is cut short";
}

}  // namespace
