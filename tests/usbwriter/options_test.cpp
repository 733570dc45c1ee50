// The stick writer's command line: every option, its defaults and its refusals.
#include <gtest/gtest.h>

#include "usbwriter/options.h"
#include "writer_common/text.h"

namespace usbwriter {
namespace {

// Parses arguments the caller expects to be accepted. A refusal fails the test with the parser's
// own message, and the fallback to default Options lets the remaining expectations run without
// reading an empty optional.
Options Parsed(const std::vector<std::string>& args) {
  const ParseResult result = ParseArguments(args);
  EXPECT_TRUE(result.options) << result.error;
  return result.options.value_or(Options{});
}

// Counterpart of Parsed. The search for kUsage sits here, so each test that goes through this
// helper also proves that its refusal ends in the usage text. The message is returned for callers
// that check its wording.
std::string Refused(const std::vector<std::string>& args) {
  const ParseResult result = ParseArguments(args);
  EXPECT_FALSE(result.options);
  EXPECT_NE(result.error.find(kUsage), std::string::npos) << "the usage follows every refusal";
  return result.error;
}

TEST(UsbOptions, DefaultsAreMbrWinsetupAnd4000MiBParts) {
  const Options options = Parsed({"D:\\Quelle", "\\\\.\\PhysicalDrive2"});
  EXPECT_EQ(options.scheme, Scheme::Mbr);
  EXPECT_EQ(options.label, "WINSETUP");
  EXPECT_FALSE(options.verify);
  // 4000 MiB are 4,194,304,000 bytes, below the 4 GiB a FAT32 file must stay under. The ull keeps
  // the shift in 64 bits; an int would overflow.
  EXPECT_EQ(options.splitBytes, 4000ull << 20);
  EXPECT_FALSE(options.size);
  EXPECT_EQ(options.source, "D:\\Quelle");
  EXPECT_EQ(options.target, "\\\\.\\PhysicalDrive2");
  EXPECT_FALSE(options.list);
}

TEST(UsbOptions, EveryOptionIsRead) {
  const Options options = Parsed({"--scheme", "gpt", "--label", "win 11_x64", "--verify", "--split-size", "1024",
                                  "--size", "8000000000", "src", "stick.img"});
  EXPECT_EQ(options.scheme, Scheme::Gpt);
  EXPECT_EQ(options.label, "WIN 11_X64") << "lower-case letters raised, as FAT keeps labels";
  EXPECT_TRUE(options.verify);
  EXPECT_EQ(options.splitBytes, 1024ull << 20);
  // --size counts bytes, while --split-size counts MiB.
  EXPECT_EQ(options.size, 8000000000ull);
  EXPECT_EQ(Parsed({"--scheme", "mbr", "a", "b"}).scheme, Scheme::Mbr);
  // 4095 is the neighbour of the refused 4096 below: 4096 MiB are exactly 4 GiB, one byte more
  // than a FAT32 file can hold.
  EXPECT_EQ(Parsed({"--split-size", "4095", "a", "b"}).splitBytes, 4095ull << 20);
  EXPECT_EQ(Parsed({"--", "-Ordner", "b"}).source, "-Ordner") << "after -- every word is an operand";
}

TEST(UsbOptions, ListTakesNothingElse) {
  EXPECT_TRUE(Parsed({"--list"}).list);
  Refused({"--list", "a", "b"});
  Refused({"--list", "--verify"});
}

TEST(UsbOptions, WrongValuesAreRefusedNeverIgnored) {
  EXPECT_NE(Refused({"--scheme", "apm", "a", "b"}).find("mbr oder gpt"), std::string::npos);
  Refused({"--scheme"});
  // A repeated option is refused even when both values are valid, so neither the first nor the
  // last silently wins.
  Refused({"--scheme", "gpt", "--scheme", "mbr", "a", "b"});
  // The twenty nines exceed 64 bits and must be noticed as overflow, not wrapped into some
  // accepted number.
  for (const char* bad : {"0", "4096", "99999999999999999999", "1.5", "-1", "", "12MB"})
    Refused({"--split-size", bad, "a", "b"});
  // 1000 is refused because it is no multiple of the 512-byte sector.
  for (const char* bad : {"0", "1000", "abc", "-512"}) Refused({"--size", bad, "a", "b"});
  for (const char* bad : {"", "ZWÖLFZEICHEN", "A.B", "A*B", "TWELVE CHARS", "Ä", " LEAD", "a/b"})
    Refused({"--label", bad, "a", "b"});
  EXPECT_NE(Refused({"--fast", "a", "b"}).find("unbekannte Option --fast"), std::string::npos);
  Refused({"nur-eins"});
  Refused({"a", "b", "c"});
  Refused({});
  Refused({"", "b"});
}

TEST(UsbOptions, LabelsKeepWhatFatAllows) {
  EXPECT_EQ(VolumeLabel("winsetup"), "WINSETUP");
  EXPECT_EQ(VolumeLabel("A B  "), "A B") << "trailing blanks are padding";
  // These are exactly 11 characters, the full width of a FAT label; the next label has 12.
  EXPECT_EQ(VolumeLabel("!#$%&'()-@^"), "!#$%&'()-@^");
  EXPECT_FALSE(VolumeLabel("12345678901x"));
  EXPECT_FALSE(VolumeLabel("A+B"));
}

TEST(UsbOptions, ArgumentsQuotedForAProcessSplitBackUnchanged) {
  for (const std::u16string arg :
       {u"plain", u"with blank", u"C:\\Program Files\\", u"say \"hi\"", u"\\\\server\\share\\", u"", u"a\\\\\"b",
        u"/SourceImageFile:D:\\Meine Quelle\\sources\\install.esd"}) {
    // The word after the argument catches a swallowed closing quote: if the backslash ending
    // "C:\Program Files\" escaped it, "next" would join the argument and only two parts would come
    // back.
    const std::u16string line = u"prog.exe " + writer::QuoteArgument(arg) + u" next";
    const std::vector<std::u16string> split = writer::SplitCommandLine(line);
    ASSERT_EQ(split.size(), 3u);
    EXPECT_EQ(split[1], arg);
    EXPECT_EQ(split[2], u"next");
  }
}

}  // namespace
}  // namespace usbwriter
