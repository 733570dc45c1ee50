/*
 * Compares command lines, a batch script and German messages with their exact expected text, and
 * checks the rules that accept or refuse a disk size and a file name. The program folder is passed
 * with its trailing backslash, and the rest of a path is joined straight to it. VhdSize gives back
 * the cleaned number or nothing, while VhdFileNameUsable only answers yes or no. VhdScriptLines
 * gets a size and a name that already meet these rules, and its lines are compared with those of
 * ExpectedVhdLines.
 */
#include "imaging/imaging_commands.h"

#include <gtest/gtest.h>

#include "expected_vhd_script.h"

namespace {

using namespace imaging;

TEST(ImagingCommands, DismToolsLieInTheArchitecturesFolder) {
  EXPECT_EQ(DismExePath(L"C:\\zhf\\", true), L"C:\\zhf\\Tools\\GetWaikTools\\ADK_6\\amd64\\Dism\\dism.exe");
  EXPECT_EQ(DismExePath(L"C:\\zhf\\", false), L"C:\\zhf\\Tools\\GetWaikTools\\ADK_6\\x86\\Dism\\dism.exe");
  // The folder argument ends without a backslash, because by the usual Windows argument rules a
  // backslash before the closing quote would escape that quote.
  EXPECT_EQ(GetWaikCommand(L"C:\\zhf\\"),
            L"C:\\zhf\\Tools\\GetWaikTools\\GetWaikTools.exe -win10dism -silent -folder:\"C:\\zhf\\Tools\\GetWaikTools\"");
}

TEST(ImagingCommands, CaptureParametersAndTheCompressionChoice) {
  // The parameters begin with a blank, so they can follow the program path directly. The drive
  // letter gets its colon here.
  EXPECT_EQ(DismCaptureParameters(L"D:\\WIM\\Captured.wim", L'E', L"Win10", L"maximum"),
            L" /Capture-Image /imagefile:\"D:\\WIM\\Captured.wim\" /capturedir:E: /name:\"Win10\" /compress:maximum");
  // An empty name keeps its switch and an empty pair of quotes.
  EXPECT_EQ(DismCaptureParameters(L"x.wim", L'C', L"", L"maximum"),
            L" /Capture-Image /imagefile:\"x.wim\" /capturedir:C: /name:\"\" /compress:maximum");
  // The choice is compared exactly, including case, and what is not recognised falls back to
  // maximum. "Schnell" therefore gives maximum, where "schnell" gives fast.
  const struct {
    const wchar_t* choice;
    const wchar_t* argument;
  } cases[] = {{L"keine", L"none"}, {L"maximum", L"maximum"}, {L"schnell", L"fast"},
               {L"LZX", L"maximum"}, {L"", L"maximum"}, {L"Schnell", L"maximum"}};
  for (const auto& c : cases) EXPECT_EQ(CompressionArgument(c.choice), c.argument) << testing::PrintToString(c.choice);
}

TEST(VhdScript, DrivePartAndFileNameOfTheTarget) {
  // The drive part is the drive, or server and share, with one backslash at the end; a target
  // without either gives just a backslash. The name is what follows the last backslash, so a
  // target that ends with one has an empty name.
  const struct {
    const wchar_t* target;
    const wchar_t* drive;
    const wchar_t* name;
  } cases[] = {
      {L"C:\\Win10.vhdx", L"C:\\", L"Win10.vhdx"},
      {L"D:\\VMs\\Test.vhd", L"D:\\", L"Test.vhd"},
      {L"Win10.vhdx", L"\\", L"Win10.vhdx"},
      {L"\\\\server\\share\\VMs\\a.vhdx", L"\\\\server\\share\\", L"a.vhdx"},
      {L"", L"\\", L""},
      {L"D:\\VMs\\", L"D:\\", L""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(VhdDrivePart(c.target), c.drive) << testing::PrintToString(c.target);
    EXPECT_EQ(VhdFileName(c.target), c.name) << testing::PrintToString(c.target);
  }
}

TEST(VhdScript, SizeMustBeAWholeNumberOfMegabytesAboveZero) {
  EXPECT_EQ(VhdSize(L"25000"), L"25000");
  EXPECT_EQ(VhdSize(L"  40000 "), L"40000");
  // Once the outer blanks are cut, only digits may remain, which keeps signs, fractions, exponents
  // and appended commands out of the script. Zero is judged by value, so "000" fails as well, and
  // 9999999999 is beyond a 32-bit int.
  for (const wchar_t* bad : {L"", L"   ", L"0", L"000", L"-5", L"+5", L"25 000", L"2.5", L"25000 & del C:\\*", L"1e4",
                             L"9999999999"})
    EXPECT_FALSE(VhdSize(bad).has_value()) << testing::PrintToString(bad);
}

TEST(VhdScript, FileNameMayNotAddCommandsNorBeSplitByCmd) {
  // Brackets, braces, the tilde, the exclamation mark and the apostrophe are allowed; the check
  // refuses particular characters and does not limit names to letters and digits.
  for (const wchar_t* good : {L"Win10.vhdx", L"Mein_Test_(2).vhd", L"a-b+c[1]{2}~!@#$'.vhd"})
    EXPECT_TRUE(VhdFileNameUsable(good)) << testing::PrintToString(good);
  // cmd splits "If Exist %pathDrive%\%VHDXFile% goto error" and the echo lines at blanks,
  // commas, semicolons and equals signs; letters outside ASCII do not survive the batch
  // file's code page.
  for (const wchar_t* bad : {L"", L"a&b.vhd", L"a|b", L"a<b", L"a>b", L"a^b", L"%PATH%.vhd", L"a\"b", L"a\tb", L"a\x7f",
                             L"Win 10.vhdx", L"windows echo X", L"a,b.vhd", L"a;b.vhd", L"a=b.vhd", L"B\x00fcro.vhd",
                             L"\x20ACuro.vhd", L"a\x00a0b.vhd", L"a\nb", L"a\rb"})
    EXPECT_FALSE(VhdFileNameUsable(bad)) << testing::PrintToString(bad);
}

TEST(VhdScript, ThirtyFourLinesForTheDefaultsAndForAFixedDisk) {
  const auto defaults = VhdScriptLines(L"25000", L"Win10.vhdx", false);
  // The count is checked first, so a missing or extra line is reported as a number before the two
  // lists are compared.
  ASSERT_EQ(defaults.size(), 34u);
  EXPECT_EQ(defaults, ExpectedVhdLines(L"Win10.vhdx", L"25000", L"EXPANDABLE"));
  // The flag selects FIXED for true and EXPANDABLE for false. VhdScriptLines takes the size first
  // and ExpectedVhdLines the name first; both are strings, so a swap would still compile.
  EXPECT_EQ(VhdScriptLines(L"25000", L"Test.vhd", true), ExpectedVhdLines(L"Test.vhd", L"25000", L"FIXED"));
}

TEST(ImagingTexts, MessagesJoinTheirPieces) {
  EXPECT_EQ(DownloaderMissingMessage(L"C:\\zhf\\"),
            L"Fehler: \"C:\\zhf\\Tools\\GetWaikTools\\GetWaikTools.exe\" nicht gefunden.. Abbruch.");
  // Lines within a message are separated by a carriage return alone, without a line feed.
  EXPECT_EQ(BrokenDownloadMessage(L"C:\\zhf\\"),
            L"Fehler: Der Ordner C:\\zhf\\Tools\\GetWaikTools\\ADK_6 ist vorhanden, Dism.exe aber nicht.\rDer Download "
            L"ist offenbar fehlgeschlagen\rDer Download muss erneut erfolgen.");
  EXPECT_EQ(DismMissingMessage(L"C:\\d\\dism.exe"),
            L"Fehler: Dism.exe nicht gefunden.\rBitte prüfen Sie, ob der Download korrekt erfolgt ist.\rDism.exe muss "
            L"unter \rC:\\d\\dism.exe\rzu finden sein.");
  EXPECT_EQ(EmptyFieldMessage(L"Name"), L"Fehler: \"Name\" darf nicht leer sein Abbruch.");
  EXPECT_EQ(QuoteInFieldMessage(L"Ziel-Wim"), L"Fehler: \"Ziel-Wim\" darf keine Anführungszeichen enthalten. Abbruch.");
  // The path goes in exactly as given: its trailing blank stays, which makes two blanks before
  // "ist".
  EXPECT_EQ(OverwriteQuestion(L"D:\\a.wim "), L"Die Datei D:\\a.wim  ist bereits vorhenden\rDie Datei wird überschrieben.");
  EXPECT_EQ(VhdCreatedMessage(L"C:\\zhf\\", L"D:\\"),
            L"Info: \"C:\\zhf\\VHD.bat\" erstellt. Kopieren Sie die Datei auf Laufwerk D:\\");
  EXPECT_EQ(UpdateScriptMissingMessage(L"C:\\zhf\\"),
            L"C:\\zhf\\Tools\\ResetWUEng\\ResetWUEng.cmd ist nicht vorhanden. Abbruch!");
  EXPECT_EQ(EasyDismFolderMissingMessage(L"C:\\zhf\\"),
            L"Fehler: Ordner C:\\zhf\\Tools\\EasyDism\\DISM ist nicht vorhanden. Abbruch");
}

}  // namespace
