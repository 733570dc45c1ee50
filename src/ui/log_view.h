#pragma once
// A read-only list of text lines for logs of millions of lines: lines are appended at the
// end, kept compactly and only the visible ones are drawn. Both scroll bars, the wheel
// and the keys scroll; whole lines can be selected and copied (Ctrl+A, Ctrl+C).
#include <string>
#include <string_view>
#include <vector>

#include "ui/gdi.h"
#include "ui/log_lines.h"
#include "ui/window.h"

namespace ui {

class LogView : public CustomWindow {
 public:
  LogView(std::wstring name, HWND parent, const RECT& px);

  // Adds a line at the end. When the last line was in view, the view follows the end.
  void AppendLine(std::wstring_view line);
  size_t LineCount() const { return lines_.Count(); }
  std::wstring Line(size_t index) const { return lines_.Line(index); }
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
  void DrawLines(HDC memory, const RECT& client) const;
  int VisibleLines() const;
  void ScrollTo(long long top, int left);
  void UpdateScrollBars();
  void SetBar(int bar, int max, int page, int position);
  void CopySelection() const;
  void Measure();

  LogLines lines_;
  BackBuffer backBuffer_;
  size_t longest_ = 0;          // characters in the longest line
  size_t top_ = 0;              // first visible line
  int left_ = 0;                // horizontal scroll in pixels
  long long anchor_ = -1, caret_ = -1;  // selected lines
  HFONT font_ = nullptr;
  int lineHeight_ = 16, charWidth_ = 7;
  bool scrollBarsDirty_ = true;
  // Lines were added since the bars were last set; they are set again at the next paint
  // that comes at least this long after the last time, or by the timer.
  static constexpr UINT kBarsIntervalMs = 200;
  static constexpr UINT_PTR kBarsTimer = 1;
  bool barsBehind_ = false, barsTimer_ = false;
  unsigned long long barsSetAt_ = 0;
  struct ScrollState {
    int max = -1, page = -1, position = -1;
  };
  ScrollState vertical_, horizontal_;  // as last set
  bool paintPending_ = false;
  int clientHeight_ = 0;
  void Invalidate();
};

}  // namespace ui
