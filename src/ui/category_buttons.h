#pragma once
// The column of menu buttons in the split-view menu: one category of buttons, each with a
// 40 x 40 icon and a caption, drawn in the menu's colours with a hot colour under the mouse.
// It is a tab stop: Up, Down, Home and End move the focus mark from button to button, Enter
// and Space press the focused one; it takes the focus on the button of the page on show.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/accessible_items.h"
#include "ui/containers.h"
#include "ui/gdi.h"

namespace ui {

class CategoryButtons : public CustomWindow, private AccessibleItems {
 public:
  struct Item {
    std::wstring caption;
    Painter icon;
    Handler onClick;
  };

  CategoryButtons(std::wstring name, HWND parent, const RECT& px);
  void SetItems(std::vector<Item> items);
  void SetCaptionFont(HFONT font) { font_ = font; }
  void ApplyFont(HFONT font) override {
    font_ = font;
    InvalidateRect(hwnd_, nullptr, TRUE);
  }
  size_t ItemCount() const { return items_.size(); }
  const Item& ItemAt(size_t index) const { return items_.at(index); }
  // The button's area in client pixels.
  RECT ItemRect(size_t index) const;
  int HotIndex() const { return hot_; }
  // The button with the keyboard focus, or -1.
  int FocusIndex() const { return focus_; }
  // The button of what is on show now, the one focused when the menu takes the focus.
  std::function<int()> currentItem;
  // Presses the button, as a click does.
  void Press(size_t index);
  // Moves the focus mark to the button (the one of the page on show now).
  void FollowItem(int index) { SetFocusIndex(index); }
  // The object WM_GETOBJECT hands out: the buttons as page tabs named by their captions.
  IAccessible* Accessible() { return accessible_.Get(hwnd_); }

  static constexpr int kCategoryHeader = 20;  // 96-DPI pixels above the first button
  static constexpr int kButtonHeight = 40;
  static constexpr COLORREF kHotColour = RGB(20, 100, 190);

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void Paint(HDC dc, const RECT& client) override;

 private:
  void DrawItems(HDC memory) const;
  int HitTest(POINT pt) const;
  // The rectangle the hot colour fills: the caption with a small margin, in the text area.
  RECT CaptionRect(HDC dc, size_t index, const RECT& text) const;
  RECT TextArea(size_t index) const;
  void SetFocusIndex(int index);
  size_t AccessibleCount() const override { return items_.size(); }
  std::wstring AccessibleName(size_t index) const override { return items_.at(index).caption; }
  long AccessibleRole(size_t) const override { return ROLE_SYSTEM_PAGETAB; }
  bool AccessibleSelected(size_t index) const override;
  bool AccessibleFocused(size_t index) const override;
  RECT AccessibleRect(size_t index) const override { return ItemRect(index); }
  std::wstring AccessibleAction(size_t) const override { return L"Seite zeigen"; }
  void AccessibleDoDefault(size_t index) override { Press(index); }
  void AccessibleTakeFocus(size_t index) override;
  std::wstring AccessibleWindowName() const override { return L"Menü"; }
  long AccessibleWindowRole() const override { return ROLE_SYSTEM_PAGETABLIST; }
  std::vector<Item> items_;
  HFONT font_ = nullptr;
  int hot_ = -1;
  int pressed_ = -1;
  int focus_ = -1;
  BackBuffer backBuffer_;
  AccessibleObject accessible_{static_cast<AccessibleItems&>(*this)};
};

}  // namespace ui
