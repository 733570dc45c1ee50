/*
 * Lists the links parsed from an HTML text in rows of equal height and turns mouse, keyboard and
 * accessibility requests into one call, Open, which reports the href. LinkRect is the single
 * source of the row geometry: painting, hit testing and the accessible object go through it.
 * Indexes into links_ carry the state between messages, hot_ for the mouse, pressed_ for the
 * button and focus_ for the keyboard, with -1 for none. The handlers change these and invalidate
 * the window; Paint reads them later.
 */
#include "ui/link_list.h"

#include <windowsx.h>

#include "ui/dpi.h"
#include "ui/fonts.h"
#include "ui/gdi.h"
#include "ui/item_keys.h"

namespace ui {
namespace {

constexpr int kPadding = 5;      // body padding
constexpr int kTypeHeight = 16;  // font-size
constexpr int kLineHeight = 24;  // line-height 150 %
constexpr FontSpec kLinkFont{L"Arial", kTypeHeight, false, true};

}  // namespace

LinkList::LinkList(std::wstring name, HWND parent, const RECT& px) : CustomWindow(std::move(name)) {
  SetBackground(RGB(255, 255, 255));
  CreateCustom(parent, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, L"", px);
}

void LinkList::SetText(std::wstring_view html) {
  html_ = std::wstring(html);
  links_ = ParseHtmlLinks(html_);
  // The row under the mouse is unknown until the next WM_MOUSEMOVE. The focus mark keeps its index
  // if the new list is long enough: with focus_ 3 and three new links it falls back to -1.
  hot_ = -1;
  if (focus_ >= static_cast<int>(links_.size())) focus_ = -1;
  InvalidateRect(hwnd_, nullptr, TRUE);
}

// Measures the text in the font Paint uses, so the width fits what is drawn, while the height is
// the full row. At 96 DPI link 2 runs from y = 5 + 2 * 24 = 53 to 77. An index past the end raises
// std::out_of_range through at().
RECT LinkList::LinkRect(size_t index) const {
  const UINT dpi = DpiOf(hwnd_);
  const std::wstring& text = links_.at(index).text;
  SIZE size{};
  {
    const ClientDC dc(hwnd_);
    const Selection font(dc.Get(), GetFont(kLinkFont, dpi));
    GetTextExtentPoint32W(dc.Get(), text.c_str(), static_cast<int>(text.size()), &size);
  }
  // Scaled as one sum, so that rounding does not add up from row to row.
  const int top = Scale(kPadding + static_cast<int>(index) * kLineHeight, dpi);
  const int left = Scale(kPadding, dpi);
  return RECT{left, top, left + size.cx, top + Scale(kLineHeight, dpi)};
}

// Only the measured width of a text counts, so a point to the right of a short link gives -1.
int LinkList::HitTest(POINT pt) const {
  for (size_t i = 0; i < links_.size(); ++i) {
    const RECT rc = LinkRect(i);
    if (PtInRect(&rc, pt)) return static_cast<int>(i);
  }
  return -1;
}

void LinkList::Open(size_t index) {
  if (index >= links_.size() || !onUrlClick) return;
  // Copied and captured by value: the handler may call SetText, which replaces links_, and must
  // still hold a valid string.
  const std::wstring href = links_[index].href;
  Fire([this, href] { onUrlClick(href); });
}

void LinkList::FocusLink(size_t index) {
  if (index >= links_.size()) return;
  if (GetFocus() == hwnd_) {
    SetFocusIndex(static_cast<int>(index));
    return;
  }
  // SetFocus sends WM_SETFOCUS before it returns, and that case reads focusOnSet_. It is cleared
  // right after, so that a later Tab into the list chooses the first or last link again.
  focusOnSet_ = static_cast<int>(index);
  SetFocus(hwnd_);
  focusOnSet_ = -1;
}

void LinkList::SetFocusIndex(int index) {
  if (index == focus_) return;
  focus_ = index;
  InvalidateRect(hwnd_, nullptr, TRUE);
  // Child numbers in accessibility events start at 1, as 0 stands for the window itself: link 0 is
  // announced as 1.
  if (focus_ >= 0 && GetFocus() == hwnd_) NotifyWinEvent(EVENT_OBJECT_FOCUS, hwnd_, OBJID_CLIENT, focus_ + 1);
}

void LinkList::Paint(HDC dc, const RECT& client) {
  FillRect(dc, &client, BackgroundBrush());
  const Selection font(dc, GetFont(kLinkFont, DpiOf(hwnd_)));
  SetBkMode(dc, TRANSPARENT);
  for (size_t i = 0; i < links_.size(); ++i) {
    RECT rc = LinkRect(i);
    rc.right = client.right;
    SetTextColor(dc, static_cast<int>(i) == hot_ ? kHoverColour : kLinkColour);
    DrawTextW(dc, links_[i].text.c_str(), -1, &rc, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    if (static_cast<int>(i) == focus_ && GetFocus() == hwnd_) {
      RECT mark = LinkRect(i);
      InflateRect(&mark, Scale(2, DpiOf(hwnd_)), 0);
      // DrawFocusRect mixes its dots from the DC's text and background colours, so the link colour
      // must be replaced first; the next row sets its own again.
      SetTextColor(dc, RGB(0, 0, 0));
      SetBkColor(dc, RGB(255, 255, 255));
      DrawFocusRect(dc, &mark);
    }
  }
}

LRESULT LinkList::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_SETCURSOR:
      // Returning TRUE keeps the default handling from putting the window's own cursor back.
      if (LOWORD(lParam) == HTCLIENT && hot_ >= 0) {
        SetCursor(LoadCursorW(nullptr, IDC_HAND));
        return TRUE;
      }
      break;
    case WM_MOUSEMOVE: {
      const int hit = HitTest(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      if (hit != hot_) {
        hot_ = hit;
        InvalidateRect(hwnd_, nullptr, TRUE);
        // A leave request serves once, so it is made again with each change of link; no link can
        // become hot without one pending.
        TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, hwnd_, 0};
        TrackMouseEvent(&track);
        // WM_SETCURSOR came before this move and still saw the old hot_, so the cursor is set here
        // too.
        SetCursor(LoadCursorW(nullptr, hit >= 0 ? IDC_HAND : IDC_ARROW));
      }
      return 0;
    }
    case WM_MOUSELEAVE:
      hot_ = -1;
      InvalidateRect(hwnd_, nullptr, TRUE);
      return 0;
    case WM_LBUTTONDOWN:
      pressed_ = HitTest(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      return 0;
    case WM_GETDLGCODE: {
      // Arrows move the focus mark; Tab too while a link lies that way; Enter opens a link.
      // Its character is taken as well: the opened sub-page hides the list before the
      // character arrives, and the dialog keys must not go looking for a hidden window.
      LRESULT code = DLGC_WANTARROWS | DLGC_WANTCHARS;
      if (const auto* key = reinterpret_cast<const MSG*>(lParam); key && key->message == WM_KEYDOWN) {
        if (key->wParam == VK_RETURN) code |= DLGC_WANTMESSAGE;
        const bool back = GetKeyState(VK_SHIFT) < 0;
        // Asks whether a step is possible without taking it. On the last link Tab gives a negative
        // result, stays unclaimed and so leaves the list.
        if (key->wParam == VK_TAB && GetKeyState(VK_CONTROL) >= 0 &&
            MoveItemFocus(focus_, static_cast<int>(links_.size()), back ? ItemKey::Previous : ItemKey::Next) >= 0)
          code |= DLGC_WANTTAB;
      }
      return code;
    }
    case WM_SETFOCUS:
      // Tab brings the focus to the first link, Shift+Tab to the last; FocusLink to its link.
      focus_ = -1;
      // focus_ was reset above so that even the same link counts as a change and is announced. Tab
      // must be down as well as Shift, or a Shift held during a click would choose the last link.
      SetFocusIndex(links_.empty()                                            ? -1
                    : focusOnSet_ >= 0                                       ? focusOnSet_
                    : GetKeyState(VK_SHIFT) < 0 && GetKeyState(VK_TAB) < 0 ? static_cast<int>(links_.size()) - 1
                                                                             : 0);
      InvalidateRect(hwnd_, nullptr, TRUE);
      break;
    case WM_KILLFOCUS:
      InvalidateRect(hwnd_, nullptr, TRUE);
      break;
    case WM_GETOBJECT:
      if (const LRESULT object = accessible_.AnswerGetObject(hwnd_, wParam, lParam)) return object;
      break;
    case WM_KEYDOWN: {
      if (wParam == VK_RETURN) {
        if (focus_ >= 0) Open(static_cast<size_t>(focus_));
        return 0;
      }
      const ItemKey key = wParam == VK_UP     ? ItemKey::Up
                          : wParam == VK_DOWN ? ItemKey::Down
                          : wParam == VK_HOME ? ItemKey::Home
                          : wParam == VK_END  ? ItemKey::End
                          : wParam == VK_TAB  ? (GetKeyState(VK_SHIFT) < 0 ? ItemKey::Previous : ItemKey::Next)
                                              : ItemKey::Other;
      const int next = MoveItemFocus(focus_, static_cast<int>(links_.size()), key);
      if (next >= 0) SetFocusIndex(next);
      return 0;
    }
    case WM_LBUTTONUP: {
      const int hit = HitTest(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      // A click counts only if the button went down and came up on the same link.
      if (hit >= 0 && hit == pressed_) Open(static_cast<size_t>(hit));
      pressed_ = -1;
      return 0;
    }
    default:
      break;
  }
  return CustomWindow::HandleMessage(msg, wParam, lParam);
}

}  // namespace ui
