#pragma once
// Turns a console program's output, block by block, into the texts the log receives: every
// completed line, then the current line as it stands at the end of the block.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Texts to deliver, in order, kept one after another in one buffer: a block of output costs
// a few allocations, not one per line.
class ConsoleDeliveries {
 public:
  void Add(std::wstring_view text, bool startsNewLine);
  void Clear();
  size_t Count() const { return pieces_.size(); }
  bool Empty() const { return pieces_.empty(); }
  std::wstring_view Text(size_t index) const;
  // Whether the text begins a line the previous delivery did not show.
  bool StartsNewLine(size_t index) const { return pieces_[index].startsNewLine; }

 private:
  struct Piece {
    size_t offset, length;
    bool startsNewLine;
  };
  std::wstring text_;
  std::vector<Piece> pieces_;
};

class ConsoleLineAssembler {
 public:
  // keepTabs: a tab stays a tab, for output whose fields are separated by tabs.
  explicit ConsoleLineAssembler(bool keepTabs = false) : keepTabs_(keepTabs) {}
  // A current line that grows to this many characters is delivered as complete and a new
  // line starts: output without line feeds then costs linear time and bounded memory.
  static constexpr size_t kMaxLine = 4096;

  // Line feed completes the line; carriage return moves back to the line's start, so what
  // follows overwrites it; backspace moves back one character (not before the start); tab
  // becomes eight blanks; the characters 0 and 7 become blanks. The deliveries of the block
  // are added to out.
  void Feed(std::wstring_view block, ConsoleDeliveries& out);

 private:
  void PutRun(std::wstring_view run, ConsoleDeliveries& out);
  void CompleteLine(ConsoleDeliveries& out);
  std::wstring line_;
  size_t position_ = 0;
  bool lineIsNew_ = true;
  bool keepTabs_ = false;
};

}  // namespace platform
