/*
 * Stacks pages in one area and shows one at a time, with an optional strip of tabs above them.
 * Clicks on the strip, keys from TakeKey and the first AddPage meet in SetActivePageIndex, which
 * shows the new page, hides the others while handing on the focus, and then reports the change.
 * The strip's items and pages_ share one index, so both must grow together. A page remembers which
 * of its windows had the focus when it was hidden and offers it again when shown.
 */
#include "ui/page_control.h"

#include <commctrl.h>

#include <algorithm>

#include "ui/dpi.h"
#include "ui/focus_rules.h"

namespace ui {
namespace {

constexpr int kTabStripHeight = 28;  // 96-DPI pixels

}  // namespace

TabPage::TabPage(std::wstring name, HWND parent, const RECT& px, std::wstring caption, COLORREF background)
    : CustomWindow(std::move(name)), caption_(std::move(caption)) {
  SetBackground(background);
  CreateCustom(parent, WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, WS_EX_CONTROLPARENT, caption_, px);
}

// Reports the page and then, through page controls that are its direct children, their active
// pages in turn, since these come into view along with it.
void TabPage::NotifyShown() {
  Fire(onShow);
  for (HWND child = GetWindow(hwnd_, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    auto* inner = dynamic_cast<PageControl*>(FromHandle(child));
    if (inner && inner->ActivePageIndex() >= 0) inner->Page(static_cast<size_t>(inner->ActivePageIndex())).NotifyShown();
  }
}

HWND TabPage::FocusOnShow() const {
  // The remembered window may have gone or moved to another parent since, so it is checked before
  // use; otherwise the first tab stop serves.
  if (CanTakeFocus(focusOnHide_) && IsChild(hwnd_, focusOnHide_)) return focusOnHide_;
  return FirstTabStop(hwnd_);
}

void TabPage::KeepFocusOnHide() {
  // Works only while the page still holds the focus, so it must be called before hiding. If the
  // focus is elsewhere, the earlier choice stays.
  if (HoldsFocus(hwnd_)) focusOnHide_ = GetFocus();
}

PageControl::PageControl(std::wstring name, HWND parent, const RECT& px, Tabs tabs, COLORREF background)
    : CustomWindow(std::move(name)), tabs_(tabs) {
  SetBackground(background);
  CreateCustom(parent, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, WS_EX_CONTROLPARENT, L"", px);
  if (tabs_ == Tabs::Buttons) {
    const SIZE size = ClientSize();
    tabStrip_ = CreateWindowExW(
        0, WC_TABCONTROLW, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | TCS_BUTTONS | TCS_FLATBUTTONS, 0, 0, size.cx,
        Scale(kTabStripHeight, DpiOf(hwnd_)), hwnd_, nullptr, GetModuleHandleW(nullptr), nullptr);
  }
}

RECT PageControl::PageArea() const {
  RECT area{};
  GetClientRect(hwnd_, &area);
  if (tabStrip_) {
    RECT strip{};
    GetWindowRect(tabStrip_, &strip);
    // Only the strip's height is taken, as its rectangle is in screen coordinates: a strip of 28
    // pixels in a client area of 400 leaves 28 to 400.
    area.top += strip.bottom - strip.top;
  }
  return area;
}

TabPage& PageControl::AddPage(std::wstring name, std::wstring caption) {
  if (tabStrip_) {
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    // The strip must get the caption before it is moved into the page below.
    item.pszText = caption.data();
    SendMessageW(tabStrip_, TCM_INSERTITEMW, pages_.size(), reinterpret_cast<LPARAM>(&item));
  }
  pages_.push_back(std::make_unique<TabPage>(std::move(name), hwnd_, PageArea(), std::move(caption), Background()));
  // Pages are created hidden, so the first one has to be shown here.
  if (active_ < 0) SetActivePageIndex(0);
  return *pages_.back();
}

void PageControl::SetActivePageIndex(int index) {
  if (index < 0 || static_cast<size_t>(index) >= pages_.size()) return;
  // Choosing the active page again still puts the visibility in order but fires no events.
  const bool changed = index != active_;
  if (changed && onBeforeShow) onBeforeShow();
  active_ = index;
  // TCM_SETCURSEL sends no TCN_SELCHANGE, so this does not lead back here.
  if (tabStrip_) SendMessageW(tabStrip_, TCM_SETCURSEL, index, 0);
  // The page comes into view before the others go, so a focus on them can move to it.
  TabPage& shown = *pages_[static_cast<size_t>(index)];
  ShowWindow(shown.Handle(), SW_SHOWNA);
  for (size_t i = 0; i < pages_.size(); ++i) {
    if (static_cast<int>(i) == index) continue;
    pages_[i]->KeepFocusOnHide();
    HideKeepingFocus(pages_[i]->Handle(), shown.FocusOnShow());
  }
  if (!changed) return;
  shown.NotifyShown();
  Fire(onAfterShow);
}

void PageControl::SetTabFont(HFONT font) {
  if (tabStrip_) SendMessageW(tabStrip_, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
}

LRESULT PageControl::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NOTIFY && tabStrip_) {
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    if (header->hwndFrom == tabStrip_ && header->code == TCN_SELCHANGE) {
      // The strip has already changed its selection when this notice comes, so the query gives the
      // new index.
      SetActivePageIndex(static_cast<int>(SendMessageW(tabStrip_, TCM_GETCURSEL, 0, 0)));
      return 0;
    }
  }
  return CustomWindow::HandleMessage(msg, wParam, lParam);
}

// Returns true for a key that is used up, even if the page stays the same, as with Right on the
// last tab.
bool PageControl::TakeKey(const MSG& msg) {
  if (!tabStrip_ || msg.message != WM_KEYDOWN || pages_.empty()) return false;
  const int count = static_cast<int>(pages_.size());
  int next = active_;
  if (GetKeyState(VK_CONTROL) < 0 && (msg.wParam == VK_NEXT || msg.wParam == VK_PRIOR)) {
    // Adding count - 1 steps back without going negative: with three pages, from page 0, (0 + 2) %
    // 3 = 2.
    next = (active_ + (msg.wParam == VK_NEXT ? 1 : count - 1)) % count;  // round, as in Windows' dialogs
  } else if (msg.hwnd == tabStrip_) {
    switch (msg.wParam) {
      case VK_RIGHT:
      case VK_DOWN: next = std::min(active_ + 1, count - 1); break;
      case VK_LEFT:
      case VK_UP: next = std::max(active_ - 1, 0); break;
      case VK_HOME: next = 0; break;
      case VK_END: next = count - 1; break;
      default: return false;
    }
  } else {
    return false;
  }
  if (next != active_) SetActivePageIndex(next);
  return true;
}

void PageControl::ApplyDpi(UINT dpi) {
  Control::ApplyDpi(dpi);
  if (tabStrip_)
    SetWindowPos(tabStrip_, nullptr, 0, 0, ClientSize().cx, Scale(kTabStripHeight, dpi), SWP_NOZORDER | SWP_NOACTIVATE);
  // Must follow the strip's resizing, because Layout reads the height from the window.
  Layout();
}

void PageControl::Layout() {
  if (tabStrip_) {
    RECT strip{};
    GetWindowRect(tabStrip_, &strip);
    MoveWindow(tabStrip_, 0, 0, ClientSize().cx, strip.bottom - strip.top, TRUE);
  }
  const RECT area = PageArea();
  // Hidden pages are moved too, so a page already has its right size when it is shown.
  for (auto& page : pages_)
    MoveWindow(page->Handle(), area.left, area.top, area.right - area.left, area.bottom - area.top, TRUE);
  AlignChildren();
}

}  // namespace ui
