#pragma once
// Wrappers of the standard controls the pages use.
#include <windows.h>

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "ui/gdi.h"
#include "ui/window.h"

namespace ui {

inline constexpr COLORREF kDefaultColour = CLR_INVALID;

class Label : public Control {
 public:
  Label(std::wstring name, HWND parent, const RECT& px, std::wstring_view text, bool wordWrap);
  void SetTextColour(COLORREF colour) { colour_ = colour; }
  COLORREF TextColour() const { return colour_; }
  // Makes the label as large as its text in its font (labels without a fixed size).
  void FitToText();
  // Makes a wrapping label tall enough for all its lines at its width.
  void GrowToWrappedText();
  HBRUSH OnColor(HDC dc) override;

 private:
  COLORREF colour_ = RGB(0, 0, 0);
};

class Button : public Control {
 public:
  Button(std::wstring name, HWND parent, const RECT& px, std::wstring_view text);
  void SetShield(bool shield);
  void Click();  // as the user's click: only when enabled
  void OnCommand(int code) override;
  // Enter presses the button that has the focus, as in a dialog.
  bool TakeKey(const MSG& msg) override;
};

class Edit : public Control {
 public:
  Edit(std::wstring name, HWND parent, const RECT& px, std::wstring_view text, DWORD extraStyle = 0);
};

// Multi-line text with both scroll bars; lines are separated by CR LF.
class Memo : public Edit {
 public:
  Memo(std::wstring name, HWND parent, const RECT& px);
  std::vector<std::wstring> Lines() const;
  void SetLines(const std::vector<std::wstring>& lines);
  void AppendLine(std::wstring_view line);
  void Clear() { SetText(L""); }
  // Tab and Shift+Tab move the focus on: the texts here need no tab character.
  bool TakeKey(const MSG& msg) override;
};

class RadioButton : public Control {
 public:
  RadioButton(std::wstring name, HWND parent, const RECT& px, std::wstring_view text);
  bool Checked() const;
  // Checking unchecks the other radio buttons of the same parent; a change to checked
  // runs the click handler, as the user's click does.
  void SetChecked(bool checked);
  void OnCommand(int code) override;
  // The radio buttons of one parent are a group, one tab stop (the checked one, else the
  // first): the arrow keys choose the next or the previous one in reading order.
  bool TakeKey(const MSG& msg) override;

 private:
  std::vector<RadioButton*> Group() const;
  void MarkGroupTabStop() const;
};

class CheckBox : public Control {
 public:
  CheckBox(std::wstring name, HWND parent, const RECT& px, std::wstring_view text);
  bool Checked() const;
  void SetChecked(bool checked);
  void OnCommand(int code) override;
};

class ComboBox : public Control {
 public:
  // editable: the text can be typed; otherwise a drop-down list.
  ComboBox(std::wstring name, HWND parent, const RECT& px, bool editable, DWORD extraStyle = 0);
  void SetItems(const std::vector<std::wstring>& items);
  std::vector<std::wstring> Items() const;
  int ItemIndex() const;
  void SetItemIndex(int index);
  std::wstring Text() const override;
  void SetText(std::wstring_view text) override;
  void OnCommand(int code) override;
  void ApplyDpi(UINT dpi) override;
  Handler onChange;

 private:
  bool editable_;
};

// Drive list: the drives of the chosen kinds, shown as "X:".
class DriveList : public ComboBox {
 public:
  enum Kinds : unsigned { kCdRom = 1, kRemovable = 2, kFixed = 4, kRemote = 8 };
  // Drawn by the list itself: field and items in a colour of their own, items of a fixed
  // height, text indented (96-DPI pixels).
  struct Look {
    COLORREF background;
    int itemHeight;
    int textOffset;
  };
  DriveList(std::wstring name, HWND parent, const RECT& px, unsigned kinds, std::optional<Look> look = std::nullopt);
  void Refresh();
  // The selected drive letter without the colon, or 0 when the list is empty.
  wchar_t Drive() const;
  void ApplyDpi(UINT dpi) override;
  bool OnDrawItem(const DRAWITEMSTRUCT& item) override;

 private:
  void ApplyItemHeight(UINT dpi);
  unsigned kinds_;
  std::optional<Look> look_;
  GdiObject<HBRUSH> brush_;  // the look's background
};

class StatusBar : public Control {
 public:
  StatusBar(std::wstring name, HWND parent);
  std::wstring Text() const override { return text_; }
  void SetText(std::wstring_view text) override;
  int Height() const;

 private:
  std::wstring text_;
};

class ProgressBar : public Control {
 public:
  ProgressBar(std::wstring name, HWND parent, const RECT& px);
  int Position() const;
  void SetPosition(int position);
};

class RichEdit : public Control {
 public:
  RichEdit(std::wstring name, HWND parent, const RECT& px);
  void Clear();
  // Appends text in the given look at the end.
  void Append(std::wstring_view text, bool bold, COLORREF colour, int heightPt);
  std::vector<std::wstring> Lines() const;
  void CaretToStart();
  // Ends the last line with a line break, unless it is empty.
  void AddEmptyLine();
  // Read-only: Tab and Shift+Tab move the focus on instead of going into the text.
  bool TakeKey(const MSG& msg) override;
};

// A column of a list: its caption and its width in 96-DPI pixels.
struct ListColumn {
  const wchar_t* caption;
  int width;
};

// A read-only table of text: the report view of the list-view control, whole rows selected.
class ListView : public Control {
 public:
  ListView(std::wstring name, HWND parent, const RECT& px, std::span<const ListColumn> columns);
  // Replaces every row; each holds one text per column.
  void SetRows(const std::vector<std::vector<std::wstring>>& rows);
  std::vector<std::vector<std::wstring>> Rows() const;
  std::vector<std::wstring> ColumnCaptions() const;
  // The header in a font of its own (else the list's): at small sizes the last letter of a
  // caption can reach past the width the header gives the text, and is cut there.
  void SetHeaderFont(const FontSpec& font);
  void ApplyDpi(UINT dpi) override;
  // An empty list shows its focus mark round its rows' area.
  LRESULT OnNotify(NMHDR* header) override;

 private:
  std::vector<ListColumn> columns_;
  std::optional<FontSpec> headerFont_;
};

}  // namespace ui
