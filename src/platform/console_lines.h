#pragma once
// Turns a console program's output, block by block, into the texts the log receives: every
// completed line, then the current line as it stands at the end of the block.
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

  // Line feed completes the line; carriage return moves back to the line's start, so what
  // follows overwrites it; backspace moves back one character (not before the start); tab
  // becomes eight blanks; the characters 0 and 7 become blanks.
  std::vector<Delivery> Feed(std::wstring_view block);

 private:
  void Put(wchar_t c);
  std::wstring line_;
  size_t position_ = 0;
  bool lineIsNew_ = true;
};

}  // namespace platform
