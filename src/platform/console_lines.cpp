#include "platform/console_lines.h"

namespace platform {

void ConsoleLineAssembler::Put(wchar_t c) {
  if (position_ < line_.size()) line_[position_] = c;
  else line_.push_back(c);
  ++position_;
}

std::vector<ConsoleLineAssembler::Delivery> ConsoleLineAssembler::Feed(std::wstring_view block) {
  std::vector<Delivery> out;
  for (wchar_t c : block) {
    switch (c) {
      case L'\n':
        out.push_back({line_, lineIsNew_});
        line_.clear();
        position_ = 0;
        lineIsNew_ = true;
        break;
      case L'\r':
        position_ = 0;
        break;
      case L'\b':
        if (position_ > 0) --position_;
        break;
      case L'\t':
        for (int i = 0; i < 8; ++i) Put(L' ');
        break;
      case L'\0':
      case L'\a':
        Put(L' ');
        break;
      default:
        Put(c);
        break;
    }
  }
  out.push_back({line_, lineIsNew_});
  lineIsNew_ = false;
  return out;
}

}  // namespace platform
