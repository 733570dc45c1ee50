/*
 * Shows the lines of a LogLines in a scrolling window and puts the drawing off until the next
 * paint. Input and AppendLine change top_, left_ or the selection and call Invalidate; Paint then
 * sets the scroll bars if they are due and draws the visible rows through a back buffer.
 * scrollBarsDirty_ has the bars set at the next paint, while barsBehind_ alone lets them wait for
 * the interval or the timer. Vertical positions count lines, horizontal ones pixels.
 */
#include "ui/log_view.h"

#include <windowsx.h>

#include <algorithm>

#include "platform/text_lines.h"
#include "ui/gdi.h"

namespace ui {

LogView::LogView(std::wstring name, HWND parent, const RECT& px) : CustomWindow(std::move(name)) {
  SetBackground(GetSysColor(COLOR_WINDOW));
  CreateCustom(parent, WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | WS_HSCROLL, WS_EX_CLIENTEDGE, L"", px);
  // Kept in a member because AppendLine needs the number of visible lines for each line it adds.
  clientHeight_ = ClientSize().cy;
  Measure();
}

std::vector<std::wstring> LogView::Lines() const {
  std::vector<std::wstring> lines;
  lines.reserve(lines_.Count());
  for (size_t i = 0; i < lines_.Count(); ++i) lines.push_back(lines_.Line(i));
  return lines;
}

std::wstring LogView::Text() const {
  std::wstring all;
  for (size_t i = 0; i < lines_.Count(); ++i) {
    all += lines_.Line(i);
    all += L"\r\n";
  }
  return all;
}

// The position and selection are reset before the lines go in. From an empty log AppendLine finds
// the end in view each time, so a long text ends up showing its last lines.
void LogView::SetText(std::wstring_view text) {
  lines_.Clear();
  longest_ = 0;
  top_ = 0;
  left_ = 0;
  anchor_ = caret_ = -1;
  platform::ForEachLine(text, [this](std::wstring_view line) { AppendLine(line); });
  scrollBarsDirty_ = true;
  Invalidate();
}

void LogView::AppendLine(std::wstring_view line) {
  // Asked before the line is added. With 10 visible lines, top_ 90 and 100 lines the end is in
  // view, and the next line moves top_ to 101 - 10 = 91; with top_ 89 the view stays put.
  const bool followEnd = top_ + static_cast<size_t>(VisibleLines()) >= lines_.Count();
  lines_.Append(line);
  // Capped as LogLines caps the stored line, so the horizontal range does not exceed the kept
  // text.
  longest_ = std::max(longest_, std::min(line.size(), LogLines::kMaxLength));
  if (followEnd && lines_.Count() > static_cast<size_t>(VisibleLines()))
    top_ = lines_.Count() - static_cast<size_t>(VisibleLines());
  // Drawn when the window next paints: a flood of lines costs one repaint, not one each,
  // and the scroll bars follow a few times a second.
  barsBehind_ = true;
  Invalidate();
}

void LogView::Invalidate() {
  // Paint clears the flag.
  if (paintPending_) return;  // one request until the next paint
  paintPending_ = true;
  InvalidateRect(hwnd_, nullptr, FALSE);
}

void LogView::SetLogFont(HFONT font) {
  font_ = font;
  Measure();
  Invalidate();
}

// Has to run after each change of font, as rows, hit testing and both scroll ranges build on these
// sizes. Both are at least 1 because the height is used as a divisor.
void LogView::Measure() {
  TEXTMETRICW tm{};
  {
    ClientDC dc(hwnd_);
    Selection font(dc.Get(), font_ ? font_ : GetStockObject(DEFAULT_GUI_FONT));
    GetTextMetricsW(dc.Get(), &tm);
  }
  lineHeight_ = std::max(1, static_cast<int>(tm.tmHeight + tm.tmExternalLeading));
  charWidth_ = std::max(1, static_cast<int>(tm.tmAveCharWidth));
  scrollBarsDirty_ = true;
}

int LogView::VisibleLines() const { return std::max(1, clientHeight_ / lineHeight_); }

// A bar is set only when it changes: setting one redraws it, and the log repaints many times
// a second while it fills, mostly with the same width.
void LogView::SetBar(int bar, int max, int page, int position) {
  // The remembered values start at -1, which no real page size equals, so the first call gets
  // through.
  ScrollState& last = bar == SB_VERT ? vertical_ : horizontal_;
  const ScrollState wanted{max, page, position};
  if (wanted.max == last.max && wanted.page == last.page && wanted.position == last.position) return;
  last = wanted;
  // SIF_DISABLENOSCROLL greys out a bar that is not needed instead of hiding it, so the client
  // area keeps its size as the log grows.
  SCROLLINFO info{sizeof(info), SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL};
  info.nMax = max;
  info.nPage = static_cast<UINT>(page);
  info.nPos = position;
  SetScrollInfo(hwnd_, bar, &info, TRUE);
}

void LogView::UpdateScrollBars() {
  scrollBarsDirty_ = barsBehind_ = false;
  barsSetAt_ = GetTickCount64();
  if (barsTimer_) KillTimer(hwnd_, kBarsTimer);
  barsTimer_ = false;
  // The range ends at the last line's index, or 0 for an empty log. Windows lets the thumb reach
  // max - page + 1: for 100 lines and 10 visible that is 99 - 10 + 1 = 90, the same limit as in
  // ScrollTo.
  SetBar(SB_VERT, static_cast<int>(std::max<size_t>(lines_.Count(), 1) - 1), VisibleLines(), static_cast<int>(top_));
  SetBar(SB_HORZ, static_cast<int>(longest_) * charWidth_ + 2 * charWidth_, static_cast<int>(ClientSize().cx), left_);
}

void LogView::ScrollTo(long long top, int left) {
  const long long lastTop = std::max<long long>(0, static_cast<long long>(lines_.Count()) - VisibleLines());
  top_ = static_cast<size_t>(std::clamp<long long>(top, 0, lastTop));
  // The same estimate as in UpdateScrollBars, from the average character width; change both
  // together or the thumb and the text will disagree.
  const int widest = static_cast<int>(longest_) * charWidth_ + 2 * charWidth_;
  left_ = std::clamp(left, 0, std::max(0, widest - static_cast<int>(ClientSize().cx)));
  scrollBarsDirty_ = true;
  Invalidate();
}

void LogView::Paint(HDC dc, const RECT& client) {
  // Cleared first, so that an Invalidate from here on asks for another paint.
  paintPending_ = false;
  if (scrollBarsDirty_ || (barsBehind_ && GetTickCount64() - barsSetAt_ >= kBarsIntervalMs)) {
    UpdateScrollBars();
  } else if (barsBehind_ && !barsTimer_) {
    // Covers the end of a flood: if no later paint comes, the timer sets the bars. Should SetTimer
    // fail, barsTimer_ stays false and the next paint tries again.
    barsTimer_ = SetTimer(hwnd_, kBarsTimer, kBarsIntervalMs, nullptr) != 0;
  }
  const HDC memory = backBuffer_.Prepare(dc, client);
  FillRect(memory, &client, BackgroundBrush());
  DrawLines(memory, client);
  if (GetFocus() == hwnd_) {  // the focus mark, round the lines
    RECT mark = client;
    InflateRect(&mark, -1, -1);
    SetTextColor(memory, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(memory, Background());
    DrawFocusRect(memory, &mark);
  }
  backBuffer_.Present(dc, client);
}

void LogView::DrawLines(HDC memory, const RECT& client) const {
  const Selection font(memory, font_ ? font_ : GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(memory, TRANSPARENT);
  const long long selFirst = std::min(anchor_, caret_), selLast = std::max(anchor_, caret_);
  // One row more than fits, for the line cut off at the bottom edge.
  const int rows = client.bottom / lineHeight_ + 1;
  for (int row = 0; row < rows && top_ + static_cast<size_t>(row) < lines_.Count(); ++row) {
    const size_t index = top_ + static_cast<size_t>(row);
    const RECT band{0, row * lineHeight_, client.right, (row + 1) * lineHeight_};
    // Without a selection both ends are -1, which the first test rules out.
    const bool selected = selFirst >= 0 && static_cast<long long>(index) >= selFirst &&
                          static_cast<long long>(index) <= selLast;
    if (selected) FillRect(memory, &band, GetSysColorBrush(COLOR_HIGHLIGHT));
    SetTextColor(memory, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    const std::wstring line = lines_.Line(index);
    // Only drawing stops at 32000 characters; CopySelection takes the whole line.
    TextOutW(memory, 2 - left_, band.top, line.data(), static_cast<int>(std::min<size_t>(line.size(), 32000)));
  }
}

void LogView::CopySelection() const {
  std::wstring text;
  const bool any = anchor_ >= 0;
  const size_t first = any ? static_cast<size_t>(std::min(anchor_, caret_)) : 0;
  // Without a selection the whole log is copied; the loop's second condition stops it before
  // Count().
  const size_t last = any ? static_cast<size_t>(std::max(anchor_, caret_)) : lines_.Count();
  for (size_t i = first; i <= last && i < lines_.Count(); ++i) {
    text += lines_.Line(i);
    text += L"\r\n";
  }
  if (!OpenClipboard(hwnd_)) return;
  EmptyClipboard();
  if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t))) {
    std::copy(text.c_str(), text.c_str() + text.size() + 1, static_cast<wchar_t*>(GlobalLock(memory)));
    GlobalUnlock(memory);
    // Once SetClipboardData succeeds the system owns the memory, so it is freed here only on
    // failure.
    if (!SetClipboardData(CF_UNICODETEXT, memory)) GlobalFree(memory);
  }
  CloseClipboard();
}

LRESULT LogView::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_SIZE:
      clientHeight_ = HIWORD(lParam);
      // Clamps top_ to the new height: at the end of 100 lines, growing from 10 to 20 visible
      // lines moves it from 90 to 80.
      ScrollTo(static_cast<long long>(top_), left_);
      break;
    case WM_VSCROLL: {
      SCROLLINFO si{sizeof(si), SIF_ALL};
      GetScrollInfo(hwnd_, SB_VERT, &si);
      long long top = static_cast<long long>(top_);
      switch (LOWORD(wParam)) {
        case SB_LINEUP: --top; break;
        case SB_LINEDOWN: ++top; break;
        case SB_PAGEUP: top -= VisibleLines(); break;
        case SB_PAGEDOWN: top += VisibleLines(); break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: top = si.nTrackPos; break;
        case SB_TOP: top = 0; break;
        case SB_BOTTOM: top = static_cast<long long>(lines_.Count()); break;
        default: break;
      }
      ScrollTo(top, left_);
      return 0;
    }
    case WM_HSCROLL: {
      SCROLLINFO si{sizeof(si), SIF_ALL};
      GetScrollInfo(hwnd_, SB_HORZ, &si);
      int left = left_;
      switch (LOWORD(wParam)) {
        case SB_LINELEFT: left -= charWidth_ * 4; break;
        case SB_LINERIGHT: left += charWidth_ * 4; break;
        case SB_PAGELEFT: left -= ClientSize().cx; break;
        case SB_PAGERIGHT: left += ClientSize().cx; break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: left = si.nTrackPos; break;
        default: break;
      }
      ScrollTo(static_cast<long long>(top_), left);
      return 0;
    }
    case WM_MOUSEWHEEL:
      // One notch forward is a delta of 120, so 120 / 120 * 3 moves the view up three lines.
      ScrollTo(static_cast<long long>(top_) - GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA * 3, left_);
      return 0;
    case WM_LBUTTONDOWN: {
      SetFocus(hwnd_);
      const long long line = static_cast<long long>(top_) + GET_Y_LPARAM(lParam) / lineHeight_;
      if (line < static_cast<long long>(lines_.Count())) {
        caret_ = line;
        if (!(wParam & MK_SHIFT) || anchor_ < 0) anchor_ = line;
      } else {
        anchor_ = caret_ = -1;
      }
      Invalidate();
      return 0;
    }
    case WM_KEYDOWN: {
      const bool ctrl = GetKeyState(VK_CONTROL) < 0;
      switch (wParam) {
        case 'A':
          if (ctrl && lines_.Count() > 0) {
            anchor_ = 0;
            caret_ = static_cast<long long>(lines_.Count()) - 1;
            Invalidate();
          }
          return 0;
        case 'C':
          if (ctrl) CopySelection();
          return 0;
        case VK_UP: ScrollTo(static_cast<long long>(top_) - 1, left_); return 0;
        case VK_DOWN: ScrollTo(static_cast<long long>(top_) + 1, left_); return 0;
        case VK_PRIOR: ScrollTo(static_cast<long long>(top_) - VisibleLines(), left_); return 0;
        case VK_NEXT: ScrollTo(static_cast<long long>(top_) + VisibleLines(), left_); return 0;
        case VK_HOME: ScrollTo(0, 0); return 0;
        case VK_END: ScrollTo(static_cast<long long>(lines_.Count()), left_); return 0;
        default: break;
      }
      break;
    }
    case WM_TIMER:
      if (wParam != kBarsTimer) break;
      if (barsBehind_) UpdateScrollBars();
      // The timer serves once; it is stopped here too, for the case that the bars were no longer
      // behind.
      KillTimer(hwnd_, kBarsTimer);
      barsTimer_ = false;
      return 0;
    case WM_GETDLGCODE:
      // Keeps a dialog from using the arrow keys to move the focus, so they arrive as WM_KEYDOWN.
      return DLGC_WANTARROWS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      InvalidateRect(hwnd_, nullptr, FALSE);
      break;
    default:
      break;
  }
  return CustomWindow::HandleMessage(msg, wParam, lParam);
}

}  // namespace ui
