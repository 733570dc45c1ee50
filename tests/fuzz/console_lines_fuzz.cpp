// The line assembler with the percentage rule: output cut into blocks anywhere gives
// deliveries no longer than the limit and free of control characters, complete lines that
// do not depend on where the blocks were cut, and no failure in the percentage rule.
#include <string>
#include <string_view>
#include <vector>

#include "exec/log_progress.h"
#include "fuzz_input.h"
#include "platform/console_lines.h"

namespace {

// The complete lines: every delivery that is followed by one that starts a new line.
std::vector<std::wstring> CompleteLines(const std::wstring& output, const std::vector<size_t>& cuts) {
  platform::ConsoleLineAssembler assembler;
  platform::ConsoleDeliveries all;
  size_t start = 0;
  for (size_t cut : cuts) {
    assembler.Feed(std::wstring_view(output).substr(start, cut - start), all);
    start = cut;
  }
  assembler.Feed(std::wstring_view(output).substr(start), all);
  std::vector<std::wstring> lines;
  for (size_t i = 0; i + 1 < all.Count(); ++i) {
    const std::wstring_view text = all.Text(i);
    fuzz::Check(text.size() <= platform::ConsoleLineAssembler::kMaxLine, "a delivery beyond the limit");
    for (wchar_t c : text)
      fuzz::Check(c != L'\n' && c != L'\r' && c != L'\b' && c != L'\t' && c != L'\0' && c != L'\a',
                  "a control character reached the log");
    (void)exec::PercentFromLine(text);
    (void)exec::FormatProgressFromLine(text);
    if (all.StartsNewLine(i + 1)) lines.emplace_back(text);
  }
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // The first byte sets where the blocks are cut; the rest is the output, byte for byte as a
  // single-byte code page gives it.
  const unsigned step = data[0] % 64 + 1;
  std::wstring output;
  for (size_t i = 1; i < size; ++i) output += static_cast<wchar_t>(data[i]);
  // Long runs without a line feed reach the limit sooner when each byte counts four times.
  if (data[0] & 0x80) output = output + output + output + output;
  std::vector<size_t> cuts;
  for (size_t at = step; at < output.size(); at += step + (at % 7)) cuts.push_back(at);
  const auto inOne = CompleteLines(output, {});
  const auto inBlocks = CompleteLines(output, cuts);
  fuzz::Check(inOne == inBlocks, "complete lines depend on where the blocks were cut");
  return 0;
}
