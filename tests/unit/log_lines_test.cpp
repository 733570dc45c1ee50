#include "ui/log_lines.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

TEST(LogLines, KeepsEveryLineAsItWasAppended) {
  using namespace std::string_literals;
  const std::vector<std::wstring> lines = {
      L"Extracting  sources\\install.wim",
      L"",
      L"Größe: 4,2 GB – fertig",               // Latin-1 and one character above it
      L"\u00ff\u00fe plain Latin-1 at the top",  // one byte a character
      L"Ελληνικά και кириллица",
      L"a\0b"s,                                 // a NUL inside a line stays
      L"\U0001F600 emoji",                      // a surrogate pair
      L"x",
  };
  ui::LogLines log;
  for (const auto& line : lines) log.Append(line);
  ASSERT_EQ(log.Count(), lines.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(log.Line(i), lines[i]) << i;
    EXPECT_EQ(log.Length(i), lines[i].size()) << i;
  }
}

TEST(LogLines, LinesAcrossChunkBordersAndLongerThanAChunk) {
  // Enough lines to fill several chunks of a megabyte, mixed one- and two-byte lines, and a
  // line of three megabytes' worth in between.
  ui::LogLines log;
  std::vector<std::wstring> expected;
  for (int i = 0; i < 200000; ++i) {
    std::wstring line = (i % 3 == 0 ? L"Zeile Ω " : L"Zeile ä ") + std::to_wstring(i);
    if (i == 120000) line = std::wstring(3 << 20, L'z') + L"Ж";
    log.Append(line);
    expected.push_back(std::move(line));
  }
  ASSERT_EQ(log.Count(), expected.size());
  for (size_t i = 0; i < expected.size(); i += 997) EXPECT_EQ(log.Line(i), expected[i]) << i;
  for (size_t i : {size_t{0}, size_t{119999}, size_t{120000}, size_t{120001}, expected.size() - 1})
    EXPECT_EQ(log.Line(i), expected[i]) << i;
}

TEST(LogLines, AnIndexPastTheEndIsRefusedAndClearEmpties) {
  ui::LogLines log;
  EXPECT_THROW(log.Line(0), std::out_of_range);
  log.Append(L"eins");
  log.Append(L"zwei");
  EXPECT_THROW(log.Line(2), std::out_of_range);
  EXPECT_THROW(log.Length(2), std::out_of_range);
  log.Clear();
  EXPECT_EQ(log.Count(), 0u);
  EXPECT_THROW(log.Line(0), std::out_of_range);
  log.Append(L"drei");
  EXPECT_EQ(log.Line(0), L"drei");
}

}  // namespace
