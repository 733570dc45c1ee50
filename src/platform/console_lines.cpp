#include "platform/console_lines.h"

namespace platform {

void ConsoleLineAssembler::CompleteLine(std::vector<Delivery>& out) {
  out.push_back({line_, lineIsNew_});
  line_.clear();
  position_ = 0;
  lineIsNew_ = true;
}

void ConsoleLineAssembler::Put(wchar_t c, std::vector<Delivery>& out) {
  if (position_ < line_.size()) {
    line_[position_] = c;
  } else {
    line_.push_back(c);
    if (line_.size() >= kMaxLine) {
      CompleteLine(out);
      return;
    }
  }
  ++position_;
}

std::vector<ConsoleLineAssembler::Delivery> ConsoleLineAssembler::Feed(std::wstring_view block) {
  std::vector<Delivery> out;
  for (wchar_t c : block) {
    switch (c) {
      case L'\n':
        CompleteLine(out);
        break;
      case L'\r':
        position_ = 0;
        break;
      case L'\b':
        if (position_ > 0) --position_;
        break;
      case L'\t':
        for (int i = 0; i < 8; ++i) Put(L' ', out);
        break;
      case L'\0':
      case L'\a':
        Put(L' ', out);
        break;
      default:
        Put(c, out);
        break;
    }
  }
  out.push_back({line_, lineIsNew_});
  lineIsNew_ = false;
  return out;
}

}  // namespace platform
