// The page "Installations-Stick schreiben" as pure logic: which disks it offers and how it
// names them, which it refuses and why, the writer's command line and the label rule.
#include <gtest/gtest.h>

#include "media/usb_disks.h"
#include "media/usb_stick_commands.h"
#include "platform/console_lines.h"
#include "platform/utf8.h"

namespace {

using media::BusType;
using media::DiskFacts;
using media::DiskRefusal;

// Decimal gigabytes, as the names of the disks count them: 16 * kGB reads 16,0 GB.
constexpr unsigned long long kGB = 1'000'000'000;

// Being offered and being refused are two results. A USB disk with a protected letter stays in the
// list and carries its reason, while one of size 0 or on another bus is left out.
TEST(UsbDisks, OfferedNamedAndRefusedByTheirFacts) {
  // Windows on C:, the program on D:, the installation files on E:.
  const media::ProtectedDrives drives{L'C', L'D', L'E'};
  // Sizes are rounded to one decimal: 31,950,000,000 bytes are 31.95 GB and read 32,0, while
  // 8,049,999,999 stop just below 8.05 and read 8,0. One protected letter among several is enough
  // to refuse: L: D: is refused for D.
  const struct {
    const char* name;
    DiskFacts disk;
    bool offered;
    const wchar_t* shown;
    DiskRefusal refusal;
  } cases[] = {
      {"a stick with one volume", {3, BusType::Usb, 15'938'355'200, L"SanDisk Ultra", {L'F'}}, true,
       L"SanDisk Ultra, 15,9 GB, F:", DiskRefusal::None},
      {"two volumes, size rounded up", {4, BusType::Usb, 31'950'000'000, L"Kingston DT 3.0", {L'G', L'H'}}, true,
       L"Kingston DT 3.0, 32,0 GB, G: H:", DiskRefusal::None},
      {"no volume at all", {5, BusType::Usb, 8 * kGB + 49'999'999, L"Intenso Stick", {}}, true,
       L"Intenso Stick, 8,0 GB", DiskRefusal::None},
      {"without vendor and product", {6, BusType::Usb, 64 * kGB, L"", {L'K'}}, true,
       L"USB-Datenträger 6, 64,0 GB, K:", DiskRefusal::None},
      {"the running Windows on a USB disk", {7, BusType::Usb, 500 * kGB, L"WD Passport", {L'C'}}, true,
       L"WD Passport, 500,0 GB, C:", DiskRefusal::HoldsWindows},
      {"the program on a USB disk", {8, BusType::Usb, 128 * kGB, L"Samsung Bar", {L'L', L'D'}}, true,
       L"Samsung Bar, 128,0 GB, L: D:", DiskRefusal::HoldsProgram},
      {"the installation files on a USB disk", {9, BusType::Usb, 16 * kGB, L"Verbatim", {L'E'}}, true,
       L"Verbatim, 16,0 GB, E:", DiskRefusal::HoldsInstallationFiles},
      {"a card reader without a card", {10, BusType::Usb, 0, L"Generic Reader", {}}, false, L"", DiskRefusal::None},
      {"a disk on another bus", {0, BusType::Other, 256 * kGB, L"NVMe SSD", {L'M'}}, false, L"", DiskRefusal::None},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto offered = media::OfferDisks({c.disk}, drives);
    ASSERT_EQ(offered.size(), c.offered ? 1u : 0u);
    if (!c.offered) continue;
    EXPECT_EQ(offered[0].number, c.disk.number);
    EXPECT_EQ(offered[0].name, c.shown);
    EXPECT_EQ(offered[0].refusal, c.refusal);
    EXPECT_EQ(offered[0].sizeBytes, c.disk.sizeBytes);
  }
  // One text for every refusal, as the page shows it.
  EXPECT_EQ(media::DiskRefusalMessage(DiskRefusal::HoldsProgram),
            L"Fehler: Dieser Datenträger enthält Windows, das Programm oder die Installationsdateien und wird nicht "
            L"beschrieben.");
}

// The empty braces leave the three letters at 0, the value DriveLetterOf returns for a path
// without a drive. In the second call only the third letter, F, is on the disk, so the refusal
// names the installation files.
TEST(UsbDisks, ProtectedDrivesThatAreUnknownRefuseNothing) {
  const DiskFacts disk{2, BusType::Usb, 16 * kGB, L"Stick", {L'F'}};
  EXPECT_EQ(media::OfferDisks({disk}, {}).at(0).refusal, DiskRefusal::None) << "letters 0 match no volume";
  EXPECT_EQ(media::OfferDisks({disk}, {L'C', L'C', L'F'}).at(0).refusal, DiskRefusal::HoldsInstallationFiles);
}

// A line holds number, size in bytes, name and letters, parted by tabs. Lines that do not fit are
// skipped without spoiling the rest, so a message such as the last one yields no disk.
TEST(UsbDisks, TheWritersListingIsReadLineByLine) {
  const auto disks = media::ParseDiskList({
      L"3\t15938355200\tSanDisk Ultra\tE:",
      L"",
      L"5\t31004295168\t  Kingston DataTraveler 3.0 \tf: G:",
      L"6\t8000000000\tIntenso",        // no letters column
      L"7\t8000000000\tNo letters\t",  // an empty one
      L"3\t1\tthe same number again\t",
      L"x\t100\tnot a number\t",
      L"8\t-5\tnegative size\t",
      L"9\t100\tbad letters\tE F:",
      L"10\t99999999999999999999\ttoo large\t",
      L"11\t100\ttoo\tmany\tfields",
      L"Keine USB-Datenträger gefunden.",
  });
  // Of twelve lines the disks 3, 5, 6 and 7 remain. The second line for 3 loses to the first;
  // 99999999999999999999 is above the 64-bit maximum of 18446744073709551615; E F: lacks a colon
  // after E; five fields are one too many.
  ASSERT_EQ(disks.size(), 4u);
  EXPECT_EQ(disks[0].number, 3);
  EXPECT_EQ(disks[0].sizeBytes, 15938355200ull);
  EXPECT_EQ(disks[0].vendorProduct, L"SanDisk Ultra");
  EXPECT_EQ(disks[0].letters, std::vector<wchar_t>{L'E'});
  EXPECT_EQ(disks[1].vendorProduct, L"Kingston DataTraveler 3.0");
  EXPECT_EQ(disks[1].letters, (std::vector<wchar_t>{L'F', L'G'}));
  EXPECT_TRUE(disks[2].letters.empty());
  EXPECT_EQ(disks[3].number, 7);
  for (const DiskFacts& disk : disks) EXPECT_EQ(disk.bus, BusType::Usb) << "the writer lists USB disks only";
}

TEST(UsbDisks, SizesTargetsAndDriveLetters) {
  EXPECT_EQ(media::Gigabytes(0), L"0,0 GB");
  EXPECT_EQ(media::Gigabytes(49'999'999), L"0,0 GB");
  // Half a tenth rounds up: 50,000,000 bytes are 0.05 GB. The next value shows that a carry runs
  // through to 2000,0 and that thousands get no separator.
  EXPECT_EQ(media::Gigabytes(50'000'000), L"0,1 GB");
  EXPECT_EQ(media::Gigabytes(1'999'999'999'999ull), L"2000,0 GB");
  EXPECT_EQ(media::PhysicalDrivePath(12), L"\\\\.\\PhysicalDrive12");
  EXPECT_EQ(media::DriveLetterOf(L"e:\\Files"), L'E');
  EXPECT_EQ(media::DriveLetterOf(L"\\\\?\\D:\\Files"), L'D');
  EXPECT_EQ(media::DriveLetterOf(L"\\\\server\\share\\Files"), 0);
  EXPECT_EQ(media::DriveLetterOf(L"1:\\x"), 0);
  // The stick must hold the files plus 1 MiB, here 5,000,000,000 + 1,048,576 bytes.
  EXPECT_EQ(media::StickBytesNeeded(5 * kGB), 5 * kGB + (1u << 20));
  EXPECT_EQ(media::StickTooSmallMessage(4 * kGB, 5'300'000'000),
            L"Fehler: Der USB-Stick ist zu klein. Er fasst 4,0 GB, die Installationsdateien brauchen mindestens 5,3 GB.");
}

TEST(UsbStickCommands, TheWritersCommandLine) {
  const std::wstring appDir = L"C:\\zhfWinMediforge\\";
  EXPECT_EQ(media::UsbWriterListCommand(appDir), L"C:\\zhfWinMediforge\\Tools\\usbwriter.exe --list");
  // Default options give mbr, WINSETUP and --verify, and without a size there is no --size.
  EXPECT_EQ(media::UsbWriterParameters({}, L"C:\\Files", L"\\\\.\\PhysicalDrive3", std::nullopt),
            L"--scheme mbr --label \"WINSETUP\" --verify \"C:\\Files\" \"\\\\.\\PhysicalDrive3\"");
  EXPECT_EQ(media::UsbWriterParameters({.gpt = true, .label = L"Win 11 x64", .verify = false}, L"D:\\",
                                       L"C:\\Bilder\\stick.img", 6ull << 30),
            L"--scheme gpt --label \"WIN 11 X64\" --size 6442450944 \"D:\\\\\" \"C:\\Bilder\\stick.img\"")
      << "the trailing backslash of a drive root must not swallow the closing quotation mark";
}

// Eleven characters are the limit and twelve fail. Lower case passes, as UsbWriterParameters turns
// it to upper case; a space may stand inside but not in front.
TEST(UsbStickCommands, VolumeLabelsFatKeeps) {
  const struct {
    const wchar_t* label;
    bool valid;
  } cases[] = {
      {L"WINSETUP", true},     {L"winsetup", true},      {L"WIN 11", true},      {L"A", true},
      {L"12345678901", true},  {L"!#$%&'()-@^", true},   {L"_`{}~", true},       {L"", false},
      {L"123456789012", false}, {L" LEADING", false},    {L"ÄRGER", false},      {L"A.B", false},
      {L"A\"B", false},        {L"A*B", false},          {L"A/B", false},        {L"A+B", false},
  };
  for (const auto& c : cases) EXPECT_EQ(media::ValidVolumeLabel(c.label), c.valid) << testing::PrintToString(c.label);
}

TEST(UsbStickCommands, ImageSizeAndPlace) {
  constexpr unsigned long long kGiB = 1ull << 30;
  // Bytes are rounded up to whole GiB and one is added: 5,300,000,000 are about 4.94 GiB, so 5 + 1
  // = 6.
  EXPECT_EQ(media::ImageFileBytes(0), kGiB);
  EXPECT_EQ(media::ImageFileBytes(1), 2 * kGiB);
  EXPECT_EQ(media::ImageFileBytes(4 * kGiB), 5 * kGiB) << "whole GiB of files: one GiB more";
  EXPECT_EQ(media::ImageFileBytes(5'300'000'000), 6 * kGiB);
  EXPECT_TRUE(media::PathInFolder(L"C:\\Files\\x.img", L"C:\\Files"));
  EXPECT_TRUE(media::PathInFolder(L"c:\\files\\sub\\x.img", L"C:\\Files\\"));
  EXPECT_TRUE(media::PathInFolder(L"D:\\x.img", L"D:\\"));
  // Files2 only shares its beginning with Files; the match must end at a separator. The folder
  // itself is not inside it, and an empty folder holds nothing.
  EXPECT_FALSE(media::PathInFolder(L"C:\\Files2\\x.img", L"C:\\Files"));
  EXPECT_FALSE(media::PathInFolder(L"C:\\Files", L"C:\\Files"));
  EXPECT_FALSE(media::PathInFolder(L"C:\\x.img", L""));
  EXPECT_EQ(media::EraseQuestion(L"SanDisk Ultra, 15,9 GB, E:"),
            L"Alle Daten auf SanDisk Ultra, 15,9 GB, E: werden gelöscht. Fortfahren?");
}

TEST(UsbStickCommands, TheFolderAndWhatItHolds) {
  EXPECT_EQ(media::FolderWithSize(L"C:\\Files", 5'300'000'000), L"C:\\Files (5,3 GB)");
  EXPECT_EQ(media::FolderWithSize(L"C:\\Files", 26'214'400), L"C:\\Files (26,2 MB)") << "below 1 GB in MB";
  EXPECT_EQ(media::FolderWithSize(L"C:\\Files", 7), L"C:\\Files (0,0 MB)");
  EXPECT_EQ(media::FolderWithSize(L"C:\\Files", 999'949'999), L"C:\\Files (999,9 MB)");
  // 999,950,000 bytes would round to 1000,0 MB, so the change to GB comes at this value and not at
  // 1,000,000,000.
  EXPECT_EQ(media::FolderWithSize(L"C:\\Files", 999'950'000), L"C:\\Files (1,0 GB)") << "never 1000,0 MB";
  EXPECT_TRUE(media::NoFolderChosen(L""));
  EXPECT_TRUE(media::NoFolderChosen(L" \t "));
  EXPECT_FALSE(media::NoFolderChosen(L"C:\\Files"));
  EXPECT_EQ(media::InstallImagePaths(L"C:\\Files"),
            (std::vector<std::wstring>{L"C:\\Files\\sources\\install.wim", L"C:\\Files\\sources\\install.esd",
                                       L"C:\\Files\\sources\\install.swm"}));
}

// \Images\stick.img and D:stick.img depend on the current drive or folder, so they are not full. A
// network path needs server, share and a name behind them.
TEST(UsbStickCommands, OnlyAFullPathForTheImageFile) {
  const struct {
    const wchar_t* path;
    bool full;
  } cases[] = {
      {L"D:\\Images\\stick.img", true},     {L"d:/stick.img", true},
      {L"\\\\server\\share\\stick.img", true}, {L"//server/share/stick.img", true},
      {L"\\\\?\\D:\\stick.img", true},
      {L"Gre Stick 2025", false},            {L"Images\\stick.img", false},
      {L"\\Images\\stick.img", false},      {L"D:stick.img", false},
      {L"D:", false},                        {L"1:\\stick.img", false},
      {L"\\\\server\\share", false},       {L"\\\\server\\share\\", false},
      {L"\\\\server\\\\stick.img", false},  {L"\\\\\\share\\stick.img", false},
      {L"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(media::IsFullPath(c.path), c.full) << testing::PrintToString(c.path);
}

// The result counts the bytes to hand on now. For a, E2, 82 it is 1, and the other two wait for
// the next block.
TEST(Utf8Stream, ACharacterCutByTheBlockEndWaitsForItsRest) {
  const struct {
    std::string bytes;
    size_t whole;
  } cases[] = {
      {"", 0},
      {"abc", 3},
      {"Pr\xC3\xBC", 4},          // ü complete
      {"Pr\xC3", 2},              // ü cut after its first byte
      {"\xE2\x82\xAC", 3},        // € complete
      {"a\xE2\x82", 1},           // € cut
      {"a\xE2", 1},
      {"\xF0\x9F\x92\xBE", 4},    // a four-byte character
      {"\xF0\x9F\x92", 0},
      {"a\x80", 2},               // a lone continuation byte is not held back
      {"a\xFF", 2},               // nor an invalid byte
      {"a\xC3\xBC\xC3", 3},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::CompleteUtf8Length(c.bytes), c.whole) << testing::PrintToString(c.bytes);
}

TEST(ConsoleLines, TabsStayForOutputReadAsFields) {
  // The argument true keeps tabs, which ParseDiskList needs to tell the fields apart; the line
  // break ends the line and is not part of its text.
  platform::ConsoleLineAssembler assembler(true);
  platform::ConsoleDeliveries out;
  assembler.Feed(L"3\t16000\tStick\tE:\n", out);
  ASSERT_GE(out.Count(), 1u);
  EXPECT_EQ(out.Text(0), L"3\t16000\tStick\tE:");
}

}  // namespace
