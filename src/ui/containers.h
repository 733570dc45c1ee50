#pragma once
// Windows of our own class that hold other controls or draw themselves: panel, group box,
// radio group, picture and link label.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/accessible_items.h"
#include "ui/controls.h"
#include "ui/fonts.h"
#include "ui/window.h"

namespace ui {

using Painter = void (*)(HDC dc, const RECT& area);

class Panel : public CustomWindow {
 public:
  Panel(std::wstring name, HWND parent, const RECT& px, COLORREF background);
};

// A frame with a caption at its top; its children are placed inside it.
class GroupBox : public CustomWindow {
 public:
  GroupBox(std::wstring name, HWND parent, const RECT& px, std::wstring_view caption, COLORREF background);
  void SetCaptionFont(HFONT font) { font_ = font; }
  void ApplyFont(HFONT font) override {
    font_ = font;
    InvalidateRect(hwnd_, nullptr, TRUE);
  }

 protected:
  void Paint(HDC dc, const RECT& client) override;
  HFONT font_ = nullptr;
};

class RadioGroup : public GroupBox {
 public:
  RadioGroup(std::wstring name, HWND parent, const RECT& px, std::wstring_view caption, COLORREF background);
  void SetItems(const std::vector<std::wstring>& items, HFONT font);
  int ItemIndex() const;  // -1 when none is checked
  void SetItemIndex(int index);
  RadioButton& Item(size_t index) { return *items_.at(index); }
  size_t ItemCount() const { return items_.size(); }
  void ApplyFont(HFONT font) override;

 private:
  std::vector<std::unique_ptr<RadioButton>> items_;
};

// A picture drawn by a painter; shows the hand cursor and reports clicks.
// A window that is clicked as a whole: the click fires when the left button goes down and
// comes up again over it; optionally with the hand cursor.
// With keyboard use it is a tab stop that shows a focus mark and clicks on Enter or Space.
// For assistive technology it is a button (a picture) or a link (a link label) with a name.
class ClickableWindow : public CustomWindow, private AccessibleItems {
 public:
  ClickableWindow(std::wstring name, long accessibleRole) : CustomWindow(std::move(name)), role_(accessibleRole) {}
  void SetHandCursor(bool hand) { hand_ = hand; }
  void Click() { Fire(onClick); }
  void EnableKeyboard();
  // The name for assistive technology; a link label is named by its text unless set.
  void SetAccessibleName(std::wstring name) { accessibleName_ = std::move(name); }
  // The object WM_GETOBJECT hands out.
  IAccessible* Accessible() { return accessible_.Get(hwnd_); }

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
  bool ShowsFocus() const { return GetFocus() == hwnd_; }

 private:
  size_t AccessibleCount() const override { return 0; }
  std::wstring AccessibleName(size_t) const override { return L""; }
  long AccessibleRole(size_t) const override { return role_; }
  bool AccessibleSelected(size_t) const override { return false; }
  bool AccessibleFocused(size_t) const override { return false; }
  RECT AccessibleRect(size_t) const override { return RECT{}; }
  std::wstring AccessibleAction(size_t) const override {
    return role_ == ROLE_SYSTEM_LINK ? L"Öffnen" : L"Drücken";
  }
  void AccessibleDoDefault(size_t) override { Click(); }
  void AccessibleTakeFocus(size_t) override { SetFocus(hwnd_); }
  std::wstring AccessibleWindowName() const override { return accessibleName_.empty() ? Text() : accessibleName_; }
  long AccessibleWindowRole() const override { return role_; }
  long role_;
  std::wstring accessibleName_;
  AccessibleObject accessible_{static_cast<AccessibleItems&>(*this)};
  bool hand_ = true;
  bool pressed_ = false;
};

class Picture : public ClickableWindow {
 public:
  Picture(std::wstring name, HWND parent, const RECT& px, Painter painter, COLORREF background);

 protected:
  void Paint(HDC dc, const RECT& client) override;

 private:
  Painter painter_;
};

// A text that acts as a link: coloured, underlined, hand cursor, click over its whole area.
class LinkLabel : public ClickableWindow {
 public:
  LinkLabel(std::wstring name, HWND parent, const RECT& px, std::wstring_view text, COLORREF colour,
            COLORREF background);
  void SetLinkFont(HFONT font) { font_ = font; }
  void ApplyFont(HFONT font) override {
    font_ = font;
    InvalidateRect(hwnd_, nullptr, TRUE);
  }

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void Paint(HDC dc, const RECT& client) override;

 private:
  COLORREF colour_;
  HFONT font_ = nullptr;
};

// An edit with a browse button beside it: file-name edit (open dialog) or folder edit.
class PickerEdit : public CustomWindow {
 public:
  // OpenOrNewFile: the open dialog also takes the name of a file still to be made.
  enum class Mode { OpenFile, OpenOrNewFile, Folder };
  PickerEdit(std::wstring name, HWND parent, const RECT& px, Mode mode, std::wstring title, std::wstring filter);
  std::wstring Text() const override;
  // A text longer than the field shows its end (a path: the name of its file or folder).
  void SetText(std::wstring_view text) override;
  void SetEnabled(bool enabled) override;
  void SetPickerFont(HFONT font);
  void ApplyFont(HFONT font) override { SetPickerFont(font); }
  void Browse();
  HWND EditHandle() const { return edit_; }
  HWND BrowseButtonHandle() const { return button_; }
  // The user typed into the field, clicked into it or chose a path with the browse button.
  Handler onUserInput;

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void Layout() override;

 private:
  Mode mode_;
  std::wstring title_, filter_;
  HWND edit_ = nullptr, button_ = nullptr;
};

}  // namespace ui
