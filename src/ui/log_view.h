#pragma once
// A read-only list of text lines for logs of millions of lines: lines are appended at the
// end, kept in large chunks and only the visible ones are drawn. Both scroll bars, the wheel
// and the keys scroll; whole lines can be selected and copied (Ctrl+A, Ctrl+C).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ui/window.h"

namespace ui {

class LogView : public CustomWindow {
 public:
  LogView(std::wstring name, HWND parent, const RECT& px);

  // Adds a line at the end. When the last line was in view, the view follows the end.
  void AppendLine(std::wstring_view line);
  size_t LineCount() const { return starts_.size(); }
  std::wstring_view Line(size_t index) const;
  std::vector<std::wstring> Lines() const;
  // All lines, each followed by CR LF.
  std::wstring Text() const override;
  void SetText(std::wstring_view text) override;
  void SetLogFont(HFONT font);
  void ApplyFont(HFONT font) override { SetLogFont(font); }
  size_t TopLine() const { return top_; }

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void Paint(HDC dc, const RECT& client) override;

 private:
  int VisibleLines() const;
  void ScrollTo(long long top, int left);
  void UpdateScrollBars();
  void CopySelection() const;
  void Measure();

  // The lines one after another in chunks of about a million characters; a line never
  // spans two chunks. Chunks, unlike one growing buffer, are never copied as the log grows,
  // so a long log costs its text and not twice that for a moment.
  static constexpr size_t kChunkChars = size_t{1} << 20;
  struct LineRef {
    uint32_t chunk, offset, length;
  };
  std::vector<std::wstring> chunks_;
  std::vector<LineRef> starts_;  // where each line lies
  size_t longest_ = 0;          // characters in the longest line
  size_t top_ = 0;              // first visible line
  int left_ = 0;                // horizontal scroll in pixels
  long long anchor_ = -1, caret_ = -1;  // selected lines
  HFONT font_ = nullptr;
  int lineHeight_ = 16, charWidth_ = 7;
  bool scrollBarsDirty_ = true;
  bool paintPending_ = false;
  int clientHeight_ = 0;
  void Invalidate();
};

}  // namespace ui
