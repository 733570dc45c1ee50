#include "platform/console_lines.h"

#include <algorithm>

namespace platform {
namespace {

// The characters that do more than stand for themselves: line feed, carriage return,
// backspace, tab, 0 and 7.
constexpr unsigned kSpecialMask = 1u << L'\n' | 1u << L'\r' | 1u << L'\b' | 1u << L'\t' | 1u << L'\0' | 1u << L'\a';

bool IsSpecial(wchar_t c) { return c < 16 && (kSpecialMask >> c & 1u); }

}  // namespace

void ConsoleDeliveries::Add(std::wstring_view text, bool startsNewLine) {
  pieces_.push_back({text_.size(), text.size(), startsNewLine});
  text_ += text;
}

void ConsoleDeliveries::Clear() {
  text_.clear();
  pieces_.clear();
}

std::wstring_view ConsoleDeliveries::Text(size_t index) const {
  const Piece& piece = pieces_[index];
  return std::wstring_view(text_).substr(piece.offset, piece.length);
}

void ConsoleLineAssembler::CompleteLine(ConsoleDeliveries& out) {
  out.Add(line_, lineIsNew_);
  line_.clear();
  position_ = 0;
  lineIsNew_ = true;
}

// Ordinary characters: they overwrite what stands after the write position, then extend the
// line, which is complete when it reaches the limit.
void ConsoleLineAssembler::PutRun(std::wstring_view run, ConsoleDeliveries& out) {
  while (!run.empty()) {
    if (position_ < line_.size()) {
      const size_t count = std::min(run.size(), line_.size() - position_);
      std::copy_n(run.begin(), count, line_.begin() + static_cast<std::ptrdiff_t>(position_));
      position_ += count;
      run.remove_prefix(count);
      continue;
    }
    const size_t count = std::min(run.size(), kMaxLine - line_.size());
    line_.append(run.substr(0, count));
    position_ += count;
    run.remove_prefix(count);
    if (line_.size() >= kMaxLine) CompleteLine(out);
  }
}

void ConsoleLineAssembler::Feed(std::wstring_view block, ConsoleDeliveries& out) {
  static constexpr std::wstring_view kTab = L"        ";
  static constexpr std::wstring_view kBlank = L" ";
  size_t at = 0;
  while (at < block.size()) {
    size_t end = at;
    while (end < block.size() && !IsSpecial(block[end])) ++end;
    if (end > at) {
      const std::wstring_view run = block.substr(at, end - at);
      // A whole line at the start of a line, ended by LF or CR LF, goes out as it stands.
      const size_t feed = end < block.size() && block[end] == L'\r' ? end + 1 : end;
      if (line_.empty() && run.size() < kMaxLine && feed < block.size() && block[feed] == L'\n') {
        out.Add(run, lineIsNew_);
        lineIsNew_ = true;
        at = feed + 1;
        continue;
      }
      PutRun(run, out);
      at = end;
      continue;
    }
    switch (block[at++]) {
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
        PutRun(keepTabs_ ? std::wstring_view(L"\t") : kTab, out);
        break;
      default:  // 0 and 7
        PutRun(kBlank, out);
        break;
    }
  }
  out.Add(line_, lineIsNew_);
  lineIsNew_ = false;
}

}  // namespace platform
