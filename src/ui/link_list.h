#pragma once
// Shows the links of a small HTML text one per line (white background, 16-pixel type,
// 150 % line spacing, a hover colour) and reports the clicked link's target. It is a tab
// stop: Up and Down, Home and End, and Tab and Shift+Tab until the last or first link, move
// the focus mark from link to link; Enter opens the focused link.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/accessible_items.h"
#include "ui/html_links.h"
#include "ui/window.h"

namespace ui {

class LinkList : public CustomWindow, private AccessibleItems {
 public:
  LinkList(std::wstring name, HWND parent, const RECT& px);
  std::wstring Text() const override { return html_; }
  void SetText(std::wstring_view html) override;
  const std::vector<HtmlLink>& Links() const { return links_; }
  // The link's area in client pixels.
  RECT LinkRect(size_t index) const;
  int HotIndex() const { return hot_; }
  // The link with the keyboard focus, or -1.
  int FocusIndex() const { return focus_; }
  // Opens the link, as a click does.
  void Open(size_t index);
  // Gives the list the keyboard focus with the mark on the link (the one opened before).
  void FocusLink(size_t index);
  // The object WM_GETOBJECT hands out: the links, named by their texts.
  IAccessible* Accessible() { return accessible_.Get(hwnd_); }

  std::function<void(const std::wstring& href)> onUrlClick;

  static constexpr COLORREF kLinkColour = RGB(0, 0, 238);
  static constexpr COLORREF kHoverColour = RGB(0, 255, 0);  // lime

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void Paint(HDC dc, const RECT& client) override;

 private:
  int HitTest(POINT pt) const;
  void SetFocusIndex(int index);
  size_t AccessibleCount() const override { return links_.size(); }
  std::wstring AccessibleName(size_t index) const override { return links_.at(index).text; }
  long AccessibleRole(size_t) const override { return ROLE_SYSTEM_LINK; }
  bool AccessibleSelected(size_t) const override { return false; }
  bool AccessibleFocused(size_t index) const override {
    return GetFocus() == hwnd_ && focus_ == static_cast<int>(index);
  }
  RECT AccessibleRect(size_t index) const override { return LinkRect(index); }
  std::wstring AccessibleAction(size_t) const override { return L"Öffnen"; }
  void AccessibleDoDefault(size_t index) override { Open(index); }
  void AccessibleTakeFocus(size_t index) override {
    SetFocus(hwnd_);
    SetFocusIndex(static_cast<int>(index));
  }
  std::wstring AccessibleWindowName() const override { return L"Tools"; }
  long AccessibleWindowRole() const override { return ROLE_SYSTEM_LIST; }
  std::wstring html_;
  std::vector<HtmlLink> links_;
  int hot_ = -1;
  int pressed_ = -1;
  int focus_ = -1;
  int focusOnSet_ = -1;  // the link FocusLink asks for when the focus comes
  AccessibleObject accessible_{static_cast<AccessibleItems&>(*this)};
};

}  // namespace ui
