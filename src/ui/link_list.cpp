#include "ui/link_list.h"

#include <windowsx.h>

#include "ui/dpi.h"
#include "ui/fonts.h"
#include "ui/gdi.h"

namespace ui {
namespace {

constexpr int kPadding = 5;      // body padding
constexpr int kTypeHeight = 16;  // font-size
constexpr int kLineHeight = 24;  // line-height 150 %
constexpr FontSpec kLinkFont{L"Arial", kTypeHeight, false, true};

}  // namespace

LinkList::LinkList(std::wstring name, HWND parent, const RECT& px) : CustomWindow(std::move(name)) {
  SetBackground(RGB(255, 255, 255));
  CreateCustom(parent, WS_CHILD | WS_VISIBLE, 0, L"", px);
}

void LinkList::SetText(std::wstring_view html) {
  html_ = std::wstring(html);
  links_ = ParseHtmlLinks(html_);
  hot_ = -1;
  InvalidateRect(hwnd_, nullptr, TRUE);
}

RECT LinkList::LinkRect(size_t index) const {
  const UINT dpi = DpiOf(hwnd_);
  const std::wstring& text = links_.at(index).text;
  SIZE size{};
  {
    const ClientDC dc(hwnd_);
    const Selection font(dc.Get(), GetFont(kLinkFont, dpi));
    GetTextExtentPoint32W(dc.Get(), text.c_str(), static_cast<int>(text.size()), &size);
  }
  const int top = Scale(kPadding + static_cast<int>(index) * kLineHeight, dpi);
  const int left = Scale(kPadding, dpi);
  return RECT{left, top, left + size.cx, top + Scale(kLineHeight, dpi)};
}

int LinkList::HitTest(POINT pt) const {
  for (size_t i = 0; i < links_.size(); ++i) {
    const RECT rc = LinkRect(i);
    if (PtInRect(&rc, pt)) return static_cast<int>(i);
  }
  return -1;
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
  }
}

LRESULT LinkList::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_SETCURSOR:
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
        TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, hwnd_, 0};
        TrackMouseEvent(&track);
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
    case WM_LBUTTONUP: {
      const int hit = HitTest(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      if (hit >= 0 && hit == pressed_ && onUrlClick) {
        const std::wstring href = links_[static_cast<size_t>(hit)].href;
        Fire([this, href] { onUrlClick(href); });
      }
      pressed_ = -1;
      return 0;
    }
    default:
      break;
  }
  return CustomWindow::HandleMessage(msg, wParam, lParam);
}

}  // namespace ui
