/*
 * Feeds raw console output to the line assembler and checks the texts it delivers, then checks the
 * helpers that read figures out of such lines and those that merge and pack an environment. The
 * assembler carries an unfinished line from one block to the next, so each case starts with a new
 * one and feeds its blocks in order. The limit cases are built from kMaxLine instead of a number,
 * so they follow a change of it.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "exec/log_progress.h"
#include "platform/console_lines.h"
#include "platform/environment_block.h"

namespace {

using Blocks = std::vector<std::wstring>;
using Texts = std::vector<std::wstring>;

// One ConsoleDeliveries takes the texts of all blocks, so the result shows their order over the
// whole run, and a line left open by one block appears again, longer, after the next. The texts
// are copied into strings of their own before out is destroyed.
Texts Deliver(const Blocks& blocks) {
  platform::ConsoleLineAssembler assembler;
  platform::ConsoleDeliveries out;
  for (const std::wstring& block : blocks) assembler.Feed(block, out);
  Texts texts;
  for (size_t i = 0; i < out.Count(); ++i) texts.emplace_back(out.Text(i));
  return texts;
}

TEST(ConsoleLines, AssemblesDeliveriesBlockByBlock) {
  using namespace std::string_literals;
  // Each block ends with a delivery of the current line, even if it is empty: "abc\n" gives "abc"
  // and "". Text overwritten within the same block is not delivered. A tab adds eight blanks
  // wherever it stands; moving to the next tab stop would give only seven after "a". The s suffix
  // keeps the text behind the NUL.
  const struct {
    const char* name;
    Blocks blocks;
    Texts expected;
  } cases[] = {
      {"line feed completes the line, then the empty current line", {L"abc\n"}, {L"abc", L""}},
      {"a line in two blocks shows its start, then itself", {L"abcd", L"efgh\n"}, {L"abcd", L"abcdefgh", L""}},
      {"several lines in one block", {L"x\n\ny"}, {L"x", L"", L"y"}},
      {"carriage return overwrites from the start", {L" 12%\r 13%\n"}, {L" 13%", L""}},
      {"overwriting keeps the longer rest", {L"abcdef\rXY\n"}, {L"XYcdef", L""}},
      {"carriage return line feed", {L"abc\r\n"}, {L"abc", L""}},
      {"backspace at the start stays there", {L"\b\bab\n"}, {L"ab", L""}},
      {"backspace moves back one", {L"ab\bc\n"}, {L"ac", L""}},
      {"progress redrawn with backspaces", {L" 10%\b\b\b\b 20%"}, {L" 20%"}},
      {"tab is eight blanks", {L"a\tb\n"}, {L"a        b", L""}},
      {"NUL and BEL are blanks", {L"a\0b\ac\n"s}, {L"a b c", L""}},
  };
  for (const auto& c : cases) EXPECT_EQ(Deliver(c.blocks), c.expected) << c.name;
}

// Reaching the limit completes a line without a line feed. The limit plus a line feed therefore
// gives three texts: the full line, the empty line which the line feed ends, and the empty current
// line.
TEST(ConsoleLines, ALineThatReachesTheLimitIsCompleteAndANewOneStarts) {
  constexpr size_t kMax = platform::ConsoleLineAssembler::kMaxLine;
  // Cutting characters off full gives lengths just below the limit. In the carriage return row
  // "ab" replaces two of kMax - 1 characters, so the length stays kMax - 1 and the line stays
  // current.
  const std::wstring full(kMax, L'x');
  const struct {
    const char* name;
    Blocks blocks;
    Texts expected;
  } cases[] = {
      {"exactly the limit in one block", {full}, {full, L""}},
      {"one more character starts the next line", {full + L"y"}, {full, L"y"}},
      {"the limit and a line feed", {full + L"\n"}, {full, L"", L""}},
      {"one short of the limit stays current", {full.substr(1)}, {full.substr(1)}},
      {"the limit over two blocks", {full.substr(10), std::wstring(10, L'x')}, {full.substr(10), full, L""}},
      {"overwriting after a carriage return does not grow the line",
       {full.substr(1) + L"\rab"},
       {L"ab" + full.substr(3)}},
      {"three lines' worth without a line feed", {std::wstring(3 * kMax, L'x')}, {full, full, full, L""}},
  };
  for (const auto& c : cases) EXPECT_EQ(Deliver(c.blocks), c.expected) << c.name;
}

TEST(ConsoleLines, OutputWithoutLineFeedsGivesDeliveriesInProportionToIt) {
  // A tool printing a dot at a time: each delivery is at most the limit, and the texts
  // delivered stay within a fixed multiple of the output.
  platform::ConsoleLineAssembler assembler;
  size_t delivered = 0, longest = 0;
  constexpr size_t kDots = 40000;
  for (size_t i = 0; i < kDots; ++i) {
    // A new ConsoleDeliveries for each dot, because one kept over the loop would collect the
    // earlier texts and count them again.
    platform::ConsoleDeliveries out;
    assembler.Feed(L".", out);
    for (size_t d = 0; d < out.Count(); ++d) {
      delivered += out.Text(d).size();
      longest = std::max(longest, out.Text(d).size());
    }
  }
  // Equality also shows that the dots did reach the limit, which an upper bound alone would not.
  EXPECT_EQ(longest, platform::ConsoleLineAssembler::kMaxLine);
  // The growing line is delivered again after each dot, so one full line costs 1 + 2 + ... + limit
  // characters. With a limit of 100 that is 5050, or 50.5 a dot; the bound allows 50 + 1.
  EXPECT_LE(delivered, kDots * platform::ConsoleLineAssembler::kMaxLine / 2 + kDots);
}

TEST(ConsoleLines, TellsWhetherATextStartsANewLine) {
  platform::ConsoleLineAssembler assembler;
  platform::ConsoleDeliveries first, second;
  assembler.Feed(L"abcd", first);
  ASSERT_EQ(first.Count(), 1u);
  EXPECT_TRUE(first.StartsNewLine(0));
  // "ef" completes the open line to "abcdef" and "gh" is the current line after it, hence two
  // deliveries.
  assembler.Feed(L"ef\ngh", second);
  ASSERT_EQ(second.Count(), 2u);
  EXPECT_FALSE(second.StartsNewLine(0));  // the same line again, now complete
  EXPECT_TRUE(second.StartsNewLine(1));
}

TEST(LogProgress, PercentBeforeTheFirstPercentSignWithADot) {
  // The number stands before the first dot, and the decimals are dropped, not rounded. Blanks and
  // tabs around it do not matter, as "\t 7 .9 %" shows, but with nothing before the dot, as in "
  // .5%", there is no value.
  const struct {
    const wchar_t* line;
    std::optional<int> percent;
  } cases[] = {
      {L" 12.34% done, estimate finish Sun Dec 13 10:20:00 2026", 12},
      {L"100.00% done", 100},
      {L"Extracting  sources\\install.wim", std::nullopt},
      {L"  5% done", std::nullopt},                      // no "." before the "%"
      {L"setup.exe 5%", std::nullopt},                   // "setup" is not a number: left alone
      {L"%", std::nullopt},
      {L" .5%", std::nullopt},
      {L"1.2.3% and 4.5%", 1},
      {L"\t 7 .9 %", 7},
  };
  for (const auto& c : cases) EXPECT_EQ(exec::PercentFromLine(c.line), c.percent) << testing::PrintToString(c.line);
}

TEST(LogProgress, FormattingProgressBeforeProzent) {
  const auto progress = exec::FormatProgressFromLine(L"   25 Prozent bearbeitet");
  // ASSERT ends the test here, since the next lines dereference the optional.
  ASSERT_TRUE(progress.has_value());
  EXPECT_EQ(progress->percent, 25);
  EXPECT_EQ(progress->figure, L"25");
  EXPECT_FALSE(exec::FormatProgressFromLine(L"DiskPart-Version 10.0").has_value());
  EXPECT_FALSE(exec::FormatProgressFromLine(L"  viele Prozent").has_value());
}

TEST(LogProgress, TrimRemovesControlCharactersAndBlanks) {
  EXPECT_EQ(exec::TrimControl(L"\t\r 12 \x01"), L"12");
  EXPECT_EQ(exec::TrimControl(L"  "), L"");
  // The text must be one number as a whole: a sign is accepted, a blank between digits is not, and
  // 9999999999 is refused because it does not fit a 32-bit int.
  EXPECT_EQ(exec::ParseWholeNumber(L"-3"), -3);
  EXPECT_FALSE(exec::ParseWholeNumber(L"1 2").has_value());
  EXPECT_FALSE(exec::ParseWholeNumber(L"9999999999").has_value());
}

TEST(Environment, EntriesAreSetOnTopOfTheProgramsOwn) {
  // Names are matched without regard to case, so PATH replaces Path and takes the new spelling.
  // The result is sorted by name and holds a repeated entry once. "=C:" is a name that begins with
  // an equals sign, so the sign at the start does not separate name and value.
  const std::vector<std::wstring> base = {L"TEMP=C:\\t", L"=C:=C:\\w", L"Path=C:\\windows", L"SystemRoot=C:\\windows"};
  const auto merged =
      platform::MergeEnvironment(base, {L"CYGWIN=nodosfilewarning", L"CYGWIN=nodosfilewarning", L"PATH=D:\\x"});
  EXPECT_EQ(merged, (std::vector<std::wstring>{L"=C:=C:\\w", L"CYGWIN=nodosfilewarning", L"PATH=D:\\x",
                                               L"SystemRoot=C:\\windows", L"TEMP=C:\\t"}));
}

TEST(Environment, BlockEndsEveryEntryAndTheWholeWithNul) {
  using namespace std::string_literals;
  // The s suffix is needed because a plain literal would end at the first NUL. An empty list still
  // gives two NULs.
  EXPECT_EQ(platform::EnvironmentBlock({L"A=1", L"B=2"}), L"A=1\0B=2\0\0"s);
  EXPECT_EQ(platform::EnvironmentBlock({}), L"\0\0"s);
  const std::wstring block = L"A=1\0B=2\0\0"s;
  // Only a pointer is passed, so the end of the block has to be found by its closing empty entry.
  EXPECT_EQ(platform::SplitEnvironmentBlock(block.c_str()), (std::vector<std::wstring>{L"A=1", L"B=2"}));
}

}  // namespace
