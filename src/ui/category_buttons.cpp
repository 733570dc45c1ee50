/*
 * Draws a column of icon-and-caption buttons inside one window and turns mouse, keyboard and
 * accessibility requests into presses. The buttons have no windows of their own: painting, hit
 * testing and the accessible rectangles share the geometry of ItemRect. HandleMessage keeps the
 * indexes hot_, pressed_ and focus_, where -1 means none, and repaints when the hot button or the
 * focus mark changes. Clicks, Enter, Space and the accessible default action meet in Press, which
 * fires the item's handler.
 */
#include "ui/category_buttons.h"

#include <windowsx.h>

#include <algorithm>

#include "ui/dpi.h"
#include "ui/gdi.h"
#include "ui/item_keys.h"

namespace ui {

CategoryButtons::CategoryButtons(std::wstring name, HWND parent, const RECT& px) : CustomWindow(std::move(name)) {
  SetBackground(RGB(0, 0, 0));
  CreateCustom(parent, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, L"", px);
}

void CategoryButtons::SetItems(std::vector<Item> items) {
  items_ = std::move(items);
  InvalidateRect(hwnd_, nullptr, TRUE);
}

// Header and offset are added up in 96-DPI units and scaled once. At 96 DPI button 2 starts at 20
// + 2 * 40 = 100 and ends at 140. The index is not checked here.
RECT CategoryButtons::ItemRect(size_t index) const {
  const UINT dpi = DpiOf(hwnd_);
  const SIZE size = ClientSize();
  const int top = Scale(kCategoryHeader + static_cast<int>(index) * kButtonHeight, dpi);
  return RECT{0, top, size.cx, top + Scale(kButtonHeight, dpi)};
}

int CategoryButtons::HitTest(POINT pt) const {
  for (size_t i = 0; i < items_.size(); ++i) {
    const RECT rc = ItemRect(i);
    // PtInRect leaves out the right and bottom edges, so a point on the border of two buttons
    // belongs to the lower one.
    if (PtInRect(&rc, pt)) return static_cast<int>(i);
  }
  return -1;
}

// Measures with the font selected into dc, so the caption font must be selected first. The box is
// centred on the row and the odd pixel goes below: with middle 40, text height 15 and pad 4 it
// runs from 29 to 52. The right edge stops at the text area, however long the caption is.
RECT CategoryButtons::CaptionRect(HDC dc, size_t index, const RECT& text) const {
  RECT need{0, 0, 0, 0};
  DrawTextW(dc, items_[index].caption.c_str(), -1, &need, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  const int pad = Scale(4, DpiOf(hwnd_));
  const int middle = (text.top + text.bottom) / 2;
  return RECT{text.left - pad, middle - need.bottom / 2 - pad, std::min<LONG>(text.right, text.left + need.right + pad),
              middle + (need.bottom + 1) / 2 + pad};
}

RECT CategoryButtons::TextArea(size_t index) const {
  const UINT dpi = DpiOf(hwnd_);
  const RECT rc = ItemRect(index);
  // Left margin, icon width and gap: the caption starts at 57 pixels at 96 DPI. The 9 and the 40
  // must match the icon's place in DrawItems.
  return RECT{Scale(9 + 40 + 8, dpi), rc.top, rc.right, rc.bottom};
}

// Ignores an index past the end. This matters for the keyboard, since WM_SETFOCUS sets the mark to
// 0 even when the list is empty.
void CategoryButtons::Press(size_t index) {
  if (index < items_.size()) Fire(items_[index].onClick);
}

bool CategoryButtons::AccessibleSelected(size_t index) const {
  // Without a currentItem callback no button counts as selected; calling an empty std::function
  // would throw.
  return currentItem && currentItem() == static_cast<int>(index);
}

bool CategoryButtons::AccessibleFocused(size_t index) const {
  return GetFocus() == hwnd_ && focus_ == static_cast<int>(index);
}

void CategoryButtons::AccessibleTakeFocus(size_t index) {
  // The focus comes first because SetFocus runs WM_SETFOCUS before it returns, and that handler
  // puts the mark on the current page's button. In the other order the requested index would be
  // overwritten.
  SetFocus(hwnd_);
  SetFocusIndex(static_cast<int>(index));
}

void CategoryButtons::SetFocusIndex(int index) {
  if (index == focus_) return;
  focus_ = index;
  InvalidateRect(hwnd_, nullptr, FALSE);
  // Accessible child ids start at 1, as 0 stands for the window itself: button 2 is reported as
  // child 3. Nothing is reported while the focus is elsewhere.
  if (focus_ >= 0 && GetFocus() == hwnd_) NotifyWinEvent(EVENT_OBJECT_FOCUS, hwnd_, OBJID_CLIENT, focus_ + 1);
}

void CategoryButtons::Paint(HDC dc, const RECT& client) {
  const HDC memory = backBuffer_.Prepare(dc, client);
  FillRect(memory, &client, BackgroundBrush());
  DrawItems(memory);
  backBuffer_.Present(dc, client);
}

void CategoryButtons::DrawItems(HDC memory) const {
  const UINT dpi = DpiOf(hwnd_);
  const Selection font(memory, font_ ? font_ : GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(memory, TRANSPARENT);
  SetTextColor(memory, RGB(255, 255, 255));
  for (size_t i = 0; i < items_.size(); ++i) {
    const RECT rc = ItemRect(i);
    const int iconLeft = Scale(9, dpi);
    const int iconSize = Scale(40, dpi);
    RECT icon{iconLeft, rc.top, iconLeft + iconSize, rc.top + iconSize};
    RECT text = TextArea(i);
    // The hot colour is filled before the icon and the caption are drawn, or it would cover them.
    if (static_cast<int>(i) == hot_) {
      // The hot colour marks the caption only, not the icon beside it.
      const GdiObject<HBRUSH> hot(CreateSolidBrush(kHotColour));
      const RECT caption = CaptionRect(memory, i, text);
      FillRect(memory, &caption, hot.Get());
    }
    if (items_[i].icon) items_[i].icon(memory, icon);
    DrawTextW(memory, items_[i].caption.c_str(), -1, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    if (static_cast<int>(i) == focus_ && GetFocus() == hwnd_) {
      // The focus mark around the caption, in the text colour on the black menu.
      const RECT caption = CaptionRect(memory, i, text);
      SetBkColor(memory, RGB(0, 0, 0));
      DrawFocusRect(memory, &caption);
    }
  }
}

LRESULT CategoryButtons::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_MOUSEMOVE: {
      const int hit = HitTest(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      // Repaints only when another button becomes hot. Leave tracking ends with each
      // WM_MOUSELEAVE, so it is asked for again here; a pointer that has met no button needs none,
      // as nothing is hot.
      if (hit != hot_) {
        hot_ = hit;
        InvalidateRect(hwnd_, nullptr, FALSE);
        TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, hwnd_, 0};
        TrackMouseEvent(&track);
      }
      return 0;
    }
    case WM_MOUSELEAVE:
      hot_ = -1;
      InvalidateRect(hwnd_, nullptr, FALSE);
      return 0;
    case WM_LBUTTONDOWN:
      SetFocus(hwnd_);
      pressed_ = HitTest(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      return 0;
    case WM_LBUTTONUP: {
      const int hit = HitTest(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      // A press counts only if the button goes up over the item it went down on; sliding to
      // another one cancels it.
      if (hit >= 0 && hit == pressed_) {
        SetFocusIndex(hit);
        Press(static_cast<size_t>(hit));
      }
      pressed_ = -1;
      return 0;
    }
    case WM_GETDLGCODE: {
      // Arrows move the focus mark; Enter presses the button instead of the window's default.
      const auto* key = reinterpret_cast<const MSG*>(lParam);
      const bool enter = key && key->message == WM_KEYDOWN && key->wParam == VK_RETURN;
      // Characters too (see the link list): a pressed button may change what is shown.
      return DLGC_WANTARROWS | DLGC_WANTCHARS | (enter ? DLGC_WANTMESSAGE : 0);
    }
    case WM_SETFOCUS: {
      const int current = currentItem ? currentItem() : -1;
      // Cleared first so that SetFocusIndex sees a change and reports the focus even when the same
      // button had the mark before. A current index outside the list falls back to 0.
      focus_ = -1;
      SetFocusIndex(current >= 0 && current < static_cast<int>(items_.size()) ? current : 0);
      InvalidateRect(hwnd_, nullptr, FALSE);
      break;  // the window hears of the focus too
    }
    case WM_KILLFOCUS:
      // The index stays as it is; the mark vanishes because DrawItems draws it only while this
      // window has the focus.
      InvalidateRect(hwnd_, nullptr, FALSE);
      return 0;
    case WM_GETOBJECT:
      if (const LRESULT object = accessible_.AnswerGetObject(hwnd_, wParam, lParam)) return object;
      break;
    case WM_KEYDOWN: {
      if (wParam == VK_RETURN || wParam == VK_SPACE) {
        if (focus_ >= 0) Press(static_cast<size_t>(focus_));
        return 0;
      }
      const ItemKey key = wParam == VK_UP     ? ItemKey::Up
                          : wParam == VK_DOWN ? ItemKey::Down
                          : wParam == VK_HOME ? ItemKey::Home
                          : wParam == VK_END  ? ItemKey::End
                                              : ItemKey::Other;
      const int next = MoveItemFocus(focus_, static_cast<int>(items_.size()), key);
      // A negative result leaves the mark where it is.
      if (next >= 0) SetFocusIndex(next);
      return 0;
    }
    default:
      break;
  }
  return CustomWindow::HandleMessage(msg, wParam, lParam);
}

}  // namespace ui
