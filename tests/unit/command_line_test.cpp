// Every value a user types stays one argument on the command lines of the programs that
// split them by the Windows rules, checked with the system's own splitter.
#include "platform/command_line.h"

#include <windows.h>

#include <gtest/gtest.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "imaging/imaging_commands.h"
#include "media/media_commands.h"

namespace {

// The system returns one block for the array and its strings, so the arguments are copied before
// it is freed.
std::vector<std::wstring> SplitBySystem(const std::wstring& commandLine) {
  int count = 0;
  wchar_t** argv = CommandLineToArgvW(commandLine.c_str(), &count);
  std::vector<std::wstring> args(argv, argv + count);
  LocalFree(argv);
  return args;
}

// Holds no blank, since the 7-Zip command below carries the program path without quotes.
const std::wstring kAppDir = L"C:\\WinMedia\\";

TEST(CommandLine, QuotingLeavesValuesWithoutBackslashBeforeAQuoteAsTheyAre) {
  const struct {
    const wchar_t* value;
    const wchar_t* quoted;
  } cases[] = {
      {L"C:\\Win10", L"\"C:\\Win10\""},
      {L"", L"\"\""},
      {L"a b\\c", L"\"a b\\c\""},
      {L"E:\\", L"\"E:\\\\\""},
      {L"D:\\WIM\\\\", L"\"D:\\WIM\\\\\\\\\""},
      {L"a\\\"b", L"\"a\\\\\\\"b\""},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::QuoteArgument(c.value), c.quoted) << testing::PrintToString(c.value);
}

TEST(CommandLine, FoldersEndingInABackslashStayOneArgumentForToupperAndMkisofs) {
  for (const std::wstring folder : {L"E:\\", L"D:\\Win10\\", L"D:\\Win 10\\\\", L"C:\\Win10"}) {
    SCOPED_TRACE(testing::PrintToString(folder));
    const auto toupper = SplitBySystem(media::ToupperCommand(kAppDir, folder));
    ASSERT_EQ(toupper.size(), 6u);
    EXPECT_EQ(toupper.back(), folder + L"\\*");
    for (bool folderSource : {true, false}) {
      const auto mkisofs = SplitBySystem(media::MkisofsCommand(kAppDir, folderSource, folder, folder));
      // Without this stop, a shorter list would make the index size() - 3 wrap around.
      ASSERT_GE(mkisofs.size(), 3u);
      EXPECT_EQ(mkisofs[mkisofs.size() - 3], L"-o");
      EXPECT_EQ(mkisofs[mkisofs.size() - 2], folder + L"\\Windows.iso");
      EXPECT_EQ(mkisofs.back(), folder);
    }
  }
}

// An undoubled backslash before the closing quote would turn that quote into text, and the name
// would swallow /compress or split into options of its own. The last row carries such options in
// the name and must still come back as one argument.
TEST(CommandLine, DismTargetAndNameEndingInABackslashCannotAddOptions) {
  const struct {
    const wchar_t* target;
    const wchar_t* name;
  } cases[] = {
      {L"D:\\WIM\\", L"Win10"},
      {L"D:\\WIM\\Captured.wim", L"Win10\\"},
      {L"D:\\WIM\\\\", L"Win10 \\\\"},
      {L"D:\\WIM\\a.wim", L"x\\ /Apply-Image /ImageFile:C:\\evil.wim /ApplyDir:C:\\ \\"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.name));
    // The parameters bring their own leading blank, or the program name would run into the first
    // option.
    const auto args = SplitBySystem(L"dism.exe" + imaging::DismCaptureParameters(c.target, L'C', c.name, L"keine"));
    const std::vector<std::wstring> expected = {L"dism.exe", L"/Capture-Image", std::wstring(L"/imagefile:") + c.target,
                                                L"/capturedir:C:", std::wstring(L"/name:") + c.name,
                                                L"/compress:none"};
    // Comparing the whole list also catches an extra argument.
    EXPECT_EQ(args, expected);
  }
}

// The backslash before the closing quote stays single here, unlike in QuoteArgument. The line is
// compared as text because the system's splitter would read that pair as a literal quote.
TEST(CommandLine, SevenZipKeepsItsCommandLineAsItIs) {
  EXPECT_EQ(media::SevenZipCommand(kAppDir, L"E:\\win10.iso", L"E:\\"),
            L"C:\\WinMedia\\Tools\\7z.exe x -y \"E:\\win10.iso\" -o\"E:\\\"");
}

}  // namespace
