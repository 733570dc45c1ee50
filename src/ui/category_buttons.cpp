#include "ui/category_buttons.h"

#include <windowsx.h>

#include "ui/dpi.h"
#include "ui/gdi.h"

namespace ui {

CategoryButtons::CategoryButtons(std::wstring name, HWND parent, const RECT& px) : CustomWindow(std::move(name)) {
  SetBackground(RGB(0, 0, 0));
  CreateCustom(parent, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, L"", px);
}

void CategoryButtons::SetItems(std::vector<Item> items) {
  items_ = std::move(items);
  InvalidateRect(hwnd_, nullptr, TRUE);
}

RECT CategoryButtons::ItemRect(size_t index) const {
  const UINT dpi = DpiOf(hwnd_);
  const SIZE size = ClientSize();
  const int top = Scale(kCategoryHeader + static_cast<int>(index) * kButtonHeight, dpi);
  return RECT{0, top, size.cx, top + Scale(kButtonHeight, dpi)};
}

int CategoryButtons::HitTest(POINT pt) const {
  for (size_t i = 0; i < items_.size(); ++i) {
    const RECT rc = ItemRect(i);
    if (PtInRect(&rc, pt)) return static_cast<int>(i);
  }
  return -1;
}

void CategoryButtons::Paint(HDC dc, const RECT& client) {
  const OffscreenCanvas canvas(dc, client);
  const HDC memory = canvas.Get();
  FillRect(memory, &client, BackgroundBrush());
  const UINT dpi = DpiOf(hwnd_);
  const Selection font(memory, font_ ? font_ : GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(memory, TRANSPARENT);
  SetTextColor(memory, RGB(255, 255, 255));
  for (size_t i = 0; i < items_.size(); ++i) {
    const RECT rc = ItemRect(i);
    if (static_cast<int>(i) == hot_) {
      const GdiObject<HBRUSH> hot(CreateSolidBrush(kHotColour));
      FillRect(memory, &rc, hot.Get());
    }
    const int iconLeft = Scale(9, dpi);
    const int iconSize = Scale(40, dpi);
    RECT icon{iconLeft, rc.top, iconLeft + iconSize, rc.top + iconSize};
    if (items_[i].icon) items_[i].icon(memory, icon);
    RECT text{icon.right + Scale(8, dpi), rc.top, rc.right, rc.bottom};
    DrawTextW(memory, items_[i].caption.c_str(), -1, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
}

LRESULT CategoryButtons::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_MOUSEMOVE: {
      const int hit = HitTest(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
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
      if (hit >= 0 && hit == pressed_) Fire(items_[static_cast<size_t>(hit)].onClick);
      pressed_ = -1;
      return 0;
    }
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS;
    default:
      break;
  }
  return CustomWindow::HandleMessage(msg, wParam, lParam);
}

}  // namespace ui
