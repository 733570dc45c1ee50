#pragma once
// Turns a console program's output, block by block, into the texts the log receives: every
// completed line, then the current line as it stands at the end of the block.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class ConsoleLineAssembler {
 public:
  struct Delivery {
    std::wstring text;
    bool startsNewLine;  // the text begins a line the previous delivery did not show
  };

  // A current line that grows to this many characters is delivered as complete and a new
  // line starts: output without line feeds then costs linear time and bounded memory.
  static constexpr size_t kMaxLine = 4096;

  // Line feed completes the line; carriage return moves back to the line's start, so what
  // follows overwrites it; backspace moves back one character (not before the start); tab
  // becomes eight blanks; the characters 0 and 7 become blanks.
  std::vector<Delivery> Feed(std::wstring_view block);

 private:
  void Put(wchar_t c, std::vector<Delivery>& out);
  void CompleteLine(std::vector<Delivery>& out);
  std::wstring line_;
  size_t position_ = 0;
  bool lineIsNew_ = true;
};

}  // namespace platform
