#include "platform/text_lines.h"

#include <gtest/gtest.h>

namespace {

using Lines = std::vector<std::wstring>;

TEST(TextLinesTest, EveryKindOfBreakEndsALineAndAFinalBreakAddsNone) {
  const struct {
    const wchar_t* text;
    Lines lines;
  } cases[] = {
      {L"", {}},
      {L"one", {L"one"}},
      {L"one\r\ntwo\r\n", {L"one", L"two"}},
      {L"one\ntwo", {L"one", L"two"}},
      {L"one\rtwo\r", {L"one", L"two"}},
      {L"one\n\r\ntwo", {L"one", L"", L"two"}},      // LF, then CR LF: one empty line between
      {L"one\r\r\ntwo", {L"one", L"", L"two"}},      // lone CR, then CR LF
      {L"\r\n", {L""}},
      {L"\n\n", {L"", L""}},
      {L"a\tb \r\n", {L"a\tb "}},                    // other characters stay as they are
  };
  for (const auto& c : cases)
    EXPECT_EQ(platform::SplitLines(c.text), c.lines) << testing::PrintToString(std::wstring(c.text));
}

}  // namespace
