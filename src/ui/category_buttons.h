#pragma once
// The column of menu buttons in the split-view menu: one category of buttons, each with a
// 40 x 40 icon and a caption, drawn in the menu's colours with a hot colour under the mouse.
#include <string>
#include <vector>

#include "ui/containers.h"
#include "ui/gdi.h"

namespace ui {

class CategoryButtons : public CustomWindow {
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
  std::vector<Item> items_;
  HFONT font_ = nullptr;
  int hot_ = -1;
  int pressed_ = -1;
  BackBuffer backBuffer_;
};

}  // namespace ui
