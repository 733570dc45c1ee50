// The writer's command line: split by the Windows rules from the line the ISO page builds,
// then read as options; anything it does not honour is refused.
#include <gtest/gtest.h>

#include "isowriter/options.h"
#include "isowriter/run.h"
#include "media/media_commands.h"

namespace isowriter {
namespace {

// Takes a whole command line and drops its first part, the program name, because ParseArguments
// expects the options alone.
std::vector<std::string> Utf8Args(const std::wstring& line) {
  const std::u16string units(line.begin(), line.end());
  std::vector<std::string> args;
  const std::vector<std::u16string> split = SplitCommandLine(units);
  for (std::size_t i = 1; i < split.size(); ++i) {
    std::string utf8;
    for (char16_t c : split[i]) {  // the test lines are ASCII and Latin-1
      if (c < 0x80) {
        utf8 += static_cast<char>(c);
      } else {
        // Two bytes hold code points up to U+07FF: ä is U+00E4 and becomes C3 A4. A character
        // beyond that would need a third byte, which this loop does not write.
        utf8 += static_cast<char>(0xC0 | (c >> 6));
        utf8 += static_cast<char>(0x80 | (c & 0x3F));
      }
    }
    args.push_back(utf8);
  }
  return args;
}

// Backslashes count only before a quotation mark: three of them give one backslash and a literal
// mark, two give one backslash and leave the mark to close the quotes, and two before a letter
// stay two. An empty pair of quotes is an argument of its own, while blanks at the end add none.
TEST(CommandLine, SplitsByTheWindowsRules) {
  const struct {
    std::u16string line;
    std::vector<std::u16string> args;
  } cases[] = {
      {u"C:\\Tools\\mkisofs.exe -o \"D:\\\\\"", {u"C:\\Tools\\mkisofs.exe", u"-o", u"D:\\"}},
      {u"\"C:\\a b\\mkisofs.exe\" x", {u"C:\\a b\\mkisofs.exe", u"x"}},
      {u"p \"a b\"c d\te", {u"p", u"a bc", u"d", u"e"}},
      {u"p a\\\\\\\"b \"c\\\\\" \\\\d", {u"p", u"a\\\"b", u"c\\", u"\\\\d"}},
      {u"p \"say \"\"hi\"\"\"", {u"p", u"say \"hi\""}},
      {u"p \"\" x", {u"p", u"", u"x"}},
      {u"p   ", {u"p"}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitCommandLine(c.line), c.args);
}

// Joins three sides that must agree: the command the page builds, the splitting and the option
// parser. A change to the page's options that the parser does not know fails here.
TEST(Options, BothOptionStringsOfTheIsoPageAreUnderstood) {
  for (const bool folderSource : {true, false}) {
    const std::wstring line =
        media::MkisofsCommand(L"C:\\zhf\\", folderSource, L"C:\\zhf\\ISO", L"C:\\Quelle mit Leerzeichen\\");
    const ParseResult parsed = ParseArguments(Utf8Args(line));
    ASSERT_TRUE(parsed.options) << parsed.error;
    const Options& o = *parsed.options;
    EXPECT_TRUE(o.rockRidge && o.udf && o.duplicatesOnce);
    // Only the command for a source that is not a folder asks for upper case.
    EXPECT_EQ(o.upperCase, !folderSource);
    EXPECT_EQ(o.volumeId, "WinSetup");
    EXPECT_EQ(o.hidden, std::vector<std::string>{"boot.catalog"});
    EXPECT_EQ(o.hiddenUdf, std::vector<std::string>{"boot.catalog"});
    ASSERT_EQ(o.boot.size(), 2u);
    EXPECT_EQ(o.boot[0].image, "boot/etfsboot.com");
    EXPECT_EQ(o.boot[0].platform, 0x00);
    EXPECT_TRUE(o.boot[0].noEmulation);
    EXPECT_EQ(o.boot[0].loadSectors, 8);
    EXPECT_EQ(o.boot[1].image, "efi/microsoft/boot/efisys.bin");
    EXPECT_EQ(o.boot[1].platform, 0xEF);
    EXPECT_TRUE(o.boot[1].noEmulation);
    // The page gives no sector count for the EFI image, so the value stays unset rather than
    // becoming 0.
    EXPECT_FALSE(o.boot[1].loadSectors);
    EXPECT_EQ(o.output, "C:\\zhf\\ISO\\Windows.iso");
    // After "Abbrechen" the page removes the file the writer was writing.
    EXPECT_EQ(Utf8Args(L"p \"" + media::IsoTemporaryImagePath(L"C:\\zhf\\ISO") + L"\"")[0],
              TemporaryImagePath(o.output));
    // The final backslash stands before the closing quotation mark on the command line. Unless the
    // page doubles it, it would escape that mark and the path would come back changed.
    EXPECT_EQ(o.source, "C:\\Quelle mit Leerzeichen\\");
  }
}

// The source stands between options here, and the platform comes before the -b it applies to.
TEST(Options, OrderDoesNotMatterButEachBootOptionBelongsToItsImage) {
  const ParseResult parsed = ParseArguments({"-o", "x.iso", "-udf", "-volid", "Ä", "src", "-iso-level", "4",
                                             "-eltorito-platform", "efi", "-b", "e.bin", "-no-emul-boot", "-r"});
  ASSERT_TRUE(parsed.options) << parsed.error;
  EXPECT_EQ(parsed.options->source, "src");
  EXPECT_EQ(parsed.options->volumeId, "Ä");
  ASSERT_EQ(parsed.options->boot.size(), 1u);
  EXPECT_EQ(parsed.options->boot[0].platform, 0xEF);
}

TEST(Options, AnythingNotHonouredIsRefused) {
  const std::vector<std::string> base = {"-iso-level", "4", "-o", "x.iso", "src"};
  // Each case differs from the accepted line in base by what is missing, added or changed, and
  // says holds a piece of the expected message. The sector counts are refused at both ends and for
  // trailing text: 0, 70000, which is more than the 65535 of a 16-bit field, and 8x.
  const struct {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {{"-iso-level", "4", "-J", "-o", "x.iso", "src"}, "unbekannte Option -J"},
      {{"-iso-level", "3", "-o", "x.iso", "src"}, "nur -iso-level 4"},
      {{"-o", "x.iso", "src"}, "-iso-level 4 fehlt"},
      {{"-iso-level", "4", "src"}, "-o fehlt"},
      {{"-iso-level", "4", "-o", "x.iso"}, "genau ein Quellordner"},
      {{"-iso-level", "4", "-o", "x.iso", "a", "b"}, "genau ein Quellordner"},
      {{"-iso-level", "4", "-o", "x.iso", "-o", "y.iso", "src"}, "doppelt"},
      {{"-iso-level", "4", "-o"}, "-o ohne"},
      {{"-iso-level", "4", "-b", "boot.img", "-o", "x.iso", "src"}, "ohne Emulation"},
      {{"-iso-level", "4", "-no-emul-boot", "-o", "x.iso", "src"}, "vor dem ersten -b"},
      {{"-iso-level", "4", "-b", "b", "-no-emul-boot", "-boot-load-size", "0", "-o", "x.iso", "src"}, "Sektorzahl"},
      {{"-iso-level", "4", "-b", "b", "-no-emul-boot", "-boot-load-size", "70000", "-o", "x.iso", "src"}, "Sektorzahl"},
      {{"-iso-level", "4", "-b", "b", "-no-emul-boot", "-boot-load-size", "8x", "-o", "x.iso", "src"}, "Sektorzahl"},
      {{"-iso-level", "4", "-eltorito-platform", "mac", "-o", "x.iso", "src"}, "unbekannte Plattform"},
      {{"-iso-level", "4", "-hide", "*.cat", "-o", "x.iso", "src"}, "kein Muster"},
      {{"-iso-level", "4", "-volid", std::string(33, 'V'), "-o", "x.iso", "src"}, "länger als 32"},
  };
  // Without this check the cases below could be refused for something they all share, and the test
  // would still pass.
  ASSERT_TRUE(ParseArguments(base).options);
  for (const auto& c : cases) {
    const ParseResult parsed = ParseArguments(c.args);
    EXPECT_FALSE(parsed.options) << c.says;
    EXPECT_NE(parsed.error.find(c.says), std::string::npos) << parsed.error;
    // A refusal also shows how the program is called, after naming the reason.
    EXPECT_NE(parsed.error.find("Aufruf: mkisofs"), std::string::npos);
  }
}

}  // namespace
}  // namespace isowriter
