/*
 * Implements windows that hold other controls or paint themselves, from a plain panel to an edit
 * with a browse button. The constructors create the window through CreateCustom, and later
 * messages reach the HandleMessage, Paint and Layout overrides. Group boxes and link labels draw
 * their own text, so a change of font or text must invalidate them, while radio groups and pickers
 * pass fonts on to their child controls. ClickableWindow gives pictures and link labels their
 * shared mouse, keyboard and accessibility handling, with onClick as the common end.
 */
#include "ui/containers.h"

#include <algorithm>

#include "platform/dialogs.h"
#include "ui/dpi.h"
#include "ui/gdi.h"

namespace ui {

Panel::Panel(std::wstring name, HWND parent, const RECT& px, COLORREF background) : CustomWindow(std::move(name)) {
  SetBackground(background);
  // WS_EX_CONTROLPARENT lets Tab navigation go into the panel's children. WS_CLIPCHILDREN keeps
  // the panel's background from being painted over them.
  CreateCustom(parent, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, WS_EX_CONTROLPARENT, L"", px);
}

// ---- GroupBox

GroupBox::GroupBox(std::wstring name, HWND parent, const RECT& px, std::wstring_view caption, COLORREF background)
    : CustomWindow(std::move(name)) {
  SetBackground(background);
  CreateCustom(parent, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, WS_EX_CONTROLPARENT, caption, px);
}

void GroupBox::Paint(HDC dc, const RECT& client) {
  FillRect(dc, &client, BackgroundBrush());
  // The font must be selected before the text is measured, as both the frame's position and the
  // gap depend on it.
  const Selection font(dc, font_ ? font_ : GetStockObject(DEFAULT_GUI_FONT));
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  RECT frame = client;
  // The frame starts at half the text height so that its top line runs through the middle of the
  // caption: with a height of 16 the line is at 8 and the caption spans 0 to 16.
  frame.top += tm.tmHeight / 2;
  DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
  const std::wstring caption = Text();
  if (!caption.empty()) {
    const int indent = Scale(8, DpiOf(hwnd_));
    SIZE size{};
    GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &size);
    // Wipes the frame line behind the caption, with 2 pixels to spare on each side. With an indent
    // of 8 and a caption 50 wide the gap runs from 6 to 60. An empty caption skips this, so the
    // line stays whole.
    RECT gap{client.left + indent - 2, client.top, client.left + indent + size.cx + 2, client.top + tm.tmHeight};
    FillRect(dc, &gap, BackgroundBrush());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    TextOutW(dc, client.left + indent, client.top, caption.c_str(), static_cast<int>(caption.size()));
  }
}

// ---- RadioGroup

RadioGroup::RadioGroup(std::wstring name, HWND parent, const RECT& px, std::wstring_view caption, COLORREF background)
    : GroupBox(std::move(name), parent, px, caption, background) {}

// Replaces the buttons and shares the height below the caption evenly among them. At 96 DPI a
// group 104 high with 4 items gives (104 - 20 - 4) / 4 = 20 per row, so item 2 starts at 60. The
// division rounds down and what is left over stays empty at the bottom. The font is kept for the
// group's own caption too.
void RadioGroup::SetItems(const std::vector<std::wstring>& items, HFONT font) {
  items_.clear();
  font_ = font;
  const UINT dpi = DpiOf(hwnd_);
  const SIZE size = ClientSize();
  const int top = Scale(20, dpi), margin = Scale(8, dpi);
  // An empty list must not reach the division.
  const int rowHeight = items.empty() ? 0 : (size.cy - top - Scale(4, dpi)) / static_cast<int>(items.size());
  for (size_t i = 0; i < items.size(); ++i) {
    const int y = top + static_cast<int>(i) * rowHeight;
    RECT px{margin, y, size.cx - margin, y + rowHeight};
    // Each button is a child of the group, so its rectangle counts from the group's client corner.
    // Its name is the group's name with a dot and the index.
    auto button = std::make_unique<RadioButton>(Name() + L"." + std::to_wstring(i), hwnd_, px, items[i]);
    button->SetFont(font);
    items_.push_back(std::move(button));
  }
}

void RadioGroup::ApplyFont(HFONT font) {
  GroupBox::ApplyFont(font);
  // The items share the group's height again.
  const UINT dpi = DpiOf(hwnd_);
  // Size and DPI are read afresh, so the rows fit the group as it is now. The arithmetic must stay
  // the same as in SetItems, or the buttons would shift when the font changes.
  const SIZE size = ClientSize();
  const int top = Scale(20, dpi), margin = Scale(8, dpi);
  const int rowHeight = items_.empty() ? 0 : (size.cy - top - Scale(4, dpi)) / static_cast<int>(items_.size());
  for (size_t i = 0; i < items_.size(); ++i) {
    const int y = top + static_cast<int>(i) * rowHeight;
    // MoveWindow takes a width, not a right edge, so both margins come off here; SetItems takes
    // off one because it builds a rectangle.
    MoveWindow(items_[i]->Handle(), margin, y, size.cx - 2 * margin, rowHeight, TRUE);
    items_[i]->SetFont(font);
  }
}

int RadioGroup::ItemIndex() const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i]->Checked()) return static_cast<int>(i);
  return -1;
}

void RadioGroup::SetItemIndex(int index) {
  // The sign is tested before the cast, since a negative int would turn into a huge size_t. An
  // index outside the list, such as -1, unchecks every button.
  if (index >= 0 && static_cast<size_t>(index) < items_.size()) {
    items_[static_cast<size_t>(index)]->SetChecked(true);
  } else {
    for (auto& item : items_) item->SetChecked(false);
  }
}

// ---- ClickableWindow

void ClickableWindow::EnableKeyboard() {
  // Adds the tab stop to the styles already set, so the window must exist. Pictures and link
  // labels are created without it and stay out of the Tab order until this is called.
  SetWindowLongPtrW(hwnd_, GWL_STYLE, GetWindowLongPtrW(hwnd_, GWL_STYLE) | WS_TABSTOP);
}

LRESULT ClickableWindow::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_GETDLGCODE: {
      // Enter clicks here instead of pressing the window's default button. The characters
      // of Enter and Space are taken too: a click may hide this window before its character
      // comes, and the dialog keys must not go looking for a hidden window.
      const auto* key = reinterpret_cast<const MSG*>(lParam);
      return DLGC_WANTCHARS | (key && key->message == WM_KEYDOWN && key->wParam == VK_RETURN ? DLGC_WANTMESSAGE : 0);
    }
    case WM_KEYDOWN:
      if (wParam == VK_RETURN || wParam == VK_SPACE) {
        Click();
        return 0;
      }
      break;
    case WM_SETFOCUS:
      InvalidateRect(hwnd_, nullptr, TRUE);
      // The window reports itself as focused because it has no accessible children. The message
      // then goes on to the base class.
      NotifyWinEvent(EVENT_OBJECT_FOCUS, hwnd_, OBJID_CLIENT, CHILDID_SELF);
      break;
    case WM_KILLFOCUS:
      InvalidateRect(hwnd_, nullptr, TRUE);
      break;
    case WM_GETOBJECT:
      if (const LRESULT object = accessible_.AnswerGetObject(hwnd_, wParam, lParam)) return object;
      break;
    case WM_SETCURSOR:
      // The low word tells which part of the window the pointer is over. Returning TRUE ends the
      // handling; otherwise the default procedure would put the class cursor back.
      if (hand_ && LOWORD(lParam) == HTCLIENT) {
        SetCursor(LoadCursorW(nullptr, IDC_HAND));
        return TRUE;
      }
      break;
    case WM_LBUTTONDOWN:
      pressed_ = true;
      return 0;
    case WM_LBUTTONUP:
      if (pressed_) {
        // Cleared before the handler runs, so the state is already settled if the click leads to
        // further messages.
        pressed_ = false;
        Fire(onClick);
      }
      return 0;
    default:
      break;
  }
  return CustomWindow::HandleMessage(msg, wParam, lParam);
}

// ---- Picture

Picture::Picture(std::wstring name, HWND parent, const RECT& px, Painter painter, COLORREF background)
    : ClickableWindow(std::move(name), ROLE_SYSTEM_PUSHBUTTON), painter_(painter) {
  SetBackground(background);
  CreateCustom(parent, WS_CHILD | WS_VISIBLE, 0, L"", px);
}

void Picture::Paint(HDC dc, const RECT& client) {
  FillRect(dc, &client, BackgroundBrush());
  // The painter is a plain function pointer and may be null; then only the background is shown.
  // The focus mark comes last, one pixel inside the edge, so that the picture doesn't cover it.
  if (painter_) painter_(dc, client);
  if (ShowsFocus()) {
    RECT mark = client;
    InflateRect(&mark, -1, -1);
    DrawFocusRect(dc, &mark);
  }
}

// ---- LinkLabel

LinkLabel::LinkLabel(std::wstring name, HWND parent, const RECT& px, std::wstring_view text, COLORREF colour,
                     COLORREF background)
    : ClickableWindow(std::move(name), ROLE_SYSTEM_LINK), colour_(colour) {
  SetBackground(background);
  CreateCustom(parent, WS_CHILD | WS_VISIBLE, 0, text, px);
}

void LinkLabel::Paint(HDC dc, const RECT& client) {
  FillRect(dc, &client, BackgroundBrush());
  const Selection font(dc, font_ ? font_ : GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, colour_);
  RECT rc = client;
  const std::wstring text = Text();
  DrawTextW(dc, text.c_str(), -1, &rc, DT_LEFT | DT_TOP | DT_WORDBREAK | DT_NOPREFIX);
  if (ShowsFocus()) {  // around the text, as far as the window reaches
    RECT mark = client;
    // Measures with the same font and flags as the drawing above, so that both wrap at the same
    // places and the mark fits the text.
    DrawTextW(dc, text.c_str(), -1, &mark, DT_LEFT | DT_TOP | DT_WORDBREAK | DT_NOPREFIX | DT_CALCRECT);
    // One pixel of room after the text, but not past the window: text 60 wide gives 61 in a window
    // of 100, and 60 in a window of 60.
    mark.right = std::min(mark.right + 1, client.right);
    mark.bottom = std::min(mark.bottom + 1, client.bottom);
    DrawFocusMark(dc, mark, Background());
  }
}

LRESULT LinkLabel::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_SETTEXT) {  // the text is painted here, so a new one needs a repaint
    // The default handling stores the text first, because Paint reads it back through Text().
    const LRESULT r = Default(msg, wParam, lParam);
    InvalidateRect(hwnd_, nullptr, TRUE);
    return r;
  }
  return ClickableWindow::HandleMessage(msg, wParam, lParam);
}

// ---- PickerEdit

PickerEdit::PickerEdit(std::wstring name, HWND parent, const RECT& px, Mode mode, std::wstring title, std::wstring filter)
    : CustomWindow(std::move(name)), mode_(mode), title_(std::move(title)), filter_(std::move(filter)) {
  CreateCustom(parent, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, WS_EX_CONTROLPARENT, L"", px);
  // The browse button is a square as wide as the field is high. A picker of 200 x 22 gets an edit
  // 178 wide and a button from 178 to 200. The children count from the picker's own corner, so
  // only width and height of px are used; Layout repeats this split on the current size.
  const int w = px.right - px.left, h = px.bottom - px.top;
  edit_ = CreateChild(L"EDIT", WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, hwnd_, RECT{0, 0, w - h, h});
  button_ = CreateChild(L"BUTTON", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, hwnd_, RECT{w - h, 0, w, h}, L"...");
}

std::wstring PickerEdit::Text() const {
  const int length = GetWindowTextLengthW(edit_);
  // Room for the terminating null that GetWindowTextW writes. The string is then cut to the
  // characters really copied, which can be fewer than the length reported; a failed call gives an
  // empty string.
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  const int got = GetWindowTextW(edit_, text.data(), length + 1);
  text.resize(static_cast<size_t>(got > 0 ? got : 0));
  return text;
}

void PickerEdit::SetText(std::wstring_view text) {
  // The copy supplies the terminating null, which a string_view need not have.
  SetWindowTextW(edit_, std::wstring(text).c_str());
  // A path longer than the field shows its end, the name of the file or folder, with the
  // caret after it.
  const int end = GetWindowTextLengthW(edit_);
  SendMessageW(edit_, EM_SETSEL, end, end);
  SendMessageW(edit_, EM_SCROLLCARET, 0, 0);
}

void PickerEdit::SetEnabled(bool enabled) {
  CustomWindow::SetEnabled(enabled);
  // Disabling the parent alone stops input to the children but doesn't grey them, so each is
  // disabled itself.
  EnableWindow(edit_, enabled);
  EnableWindow(button_, enabled);
}

void PickerEdit::SetPickerFont(HFONT font) {
  SendMessageW(edit_, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  SendMessageW(button_, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
}

void PickerEdit::Browse() {
  // The top-level window owns the dialog, so the whole window is blocked while it is open, not
  // just this field.
  HWND owner = GetAncestor(hwnd_, GA_ROOT);
  std::optional<std::wstring> chosen;
  if (mode_ != Mode::Folder) {
    platform::FileDialogRequest request;
    request.title = title_;
    request.filter = filter_;
    request.initialPath = Text();
    // OpenOrNewFile shares the file dialog and differs only here.
    request.mustExist = mode_ == Mode::OpenFile;
    chosen = platform::Dialogs().OpenFile(owner, request);
  } else {
    chosen = platform::Dialogs().BrowseFolder(owner, Text());
  }
  // A cancelled dialog leaves the text alone and reports no input.
  if (!chosen) return;
  SetText(*chosen);
  // Fired after SetText so that the handler reads the new path. The notification is made here
  // because HandleMessage counts an edit change as input only while the edit has the focus.
  Fire(onUserInput);
}

LRESULT PickerEdit::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_COMMAND && reinterpret_cast<HWND>(lParam) == button_ && HIWORD(wParam) == BN_CLICKED) {
    Fire([this] { Browse(); });
    return 0;
  }
  if (msg == WM_COMMAND && reinterpret_cast<HWND>(lParam) == edit_) {
    // Typed while it has the focus (a text set by the program changes it without), or
    // clicked into with the mouse.
    const int code = HIWORD(wParam);
    // GetKeyState is negative while a key is down. Getting the focus by Tab therefore doesn't
    // count as input, while a mouse click does. The message still goes on to the base class.
    if ((code == EN_CHANGE && GetFocus() == edit_) || (code == EN_SETFOCUS && GetKeyState(VK_LBUTTON) < 0))
      Fire(onUserInput);
  }
  return CustomWindow::HandleMessage(msg, wParam, lParam);
}

void PickerEdit::Layout() {
  const SIZE size = ClientSize();
  MoveWindow(edit_, 0, 0, size.cx - size.cy, size.cy, TRUE);  // a square browse button at the right
  MoveWindow(button_, size.cx - size.cy, 0, size.cy, size.cy, TRUE);
}

}  // namespace ui
