/*
 * Wraps the standard Windows controls in classes that create the native window, pass state to and
 * from it by messages, and turn its notifications into handlers. State is mostly left in the
 * native control and asked for when needed, so there is seldom a copy to keep in step. OnCommand
 * receives notification codes, OnColor and OnDrawItem supply drawing, and TakeKey claims keys by
 * returning true. Changing a check mark or a selection from the program sends no notification, so
 * handlers such as onClick and onChange hear only of the user's changes there.
 */
#include "ui/controls.h"

#include <commctrl.h>
#include <richedit.h>

#include <algorithm>

#include "platform/text_lines.h"
#include "ui/dpi.h"
#include "ui/gdi.h"

namespace ui {
namespace {

RECT TallerBy(RECT px, int extra) {
  px.bottom += extra;
  return px;
}

// Tab or Shift+Tab pressed without Ctrl: moves the focus to the next or the previous tab
// stop of the top-level window.
bool TabMovesOn(const MSG& msg) {
  // GetKeyState is negative while the key is down, so Ctrl+Tab is left to the control.
  if (msg.message != WM_KEYDOWN || msg.wParam != VK_TAB || GetKeyState(VK_CONTROL) < 0) return false;
  const HWND root = GetAncestor(msg.hwnd, GA_ROOT);
  if (const HWND next = GetNextDlgTabItem(root, msg.hwnd, GetKeyState(VK_SHIFT) < 0)) SetFocus(next);
  // The key counts as taken even when there is no other tab stop, so it never ends up as a tab in
  // the text.
  return true;
}

HBRUSH ParentBrush(HWND hwnd) {
  // The cast gives null when the parent is not one of our own windows, and the system's button
  // colour is used instead. That brush belongs to the system and must not be deleted.
  if (auto* parent = dynamic_cast<CustomWindow*>(Control::FromHandle(GetParent(hwnd)))) return parent->BackgroundBrush();
  return GetSysColorBrush(COLOR_BTNFACE);
}

// The rectangle the text takes in the control's font: one line, or wrapped at the width.
// Measured on one memory DC kept for the program's life: a window's own DC costs far more
// to get, and the fonts are made for a resolution, so any DC measures them alike.
RECT MeasureText(HWND hwnd, const std::wstring& text, int width, UINT format) {
  static const HDC measuring = CreateCompatibleDC(nullptr);
  const Selection font(measuring, reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0)));
  // The width matters only when the format wraps words; for a single line DrawTextW widens the
  // rectangle to the text, so FitToText can pass 0.
  RECT need{0, 0, width, 0};
  DrawTextW(measuring, text.c_str(), -1, &need, DT_CALCRECT | DT_NOPREFIX | format);
  return need;
}

}  // namespace

// ---- Label

Label::Label(std::wstring name, HWND parent, const RECT& px, std::wstring_view text, bool wordWrap)
    : Control(std::move(name)) {
  // Below the controls beside it, as a label drawn on its window would be: a text box that
  // reaches under a button never paints over it.
  Attach(CreateChild(L"STATIC", WS_VISIBLE | WS_CLIPSIBLINGS | SS_NOPREFIX | (wordWrap ? SS_LEFT : SS_LEFTNOWORDWRAP), 0,
                     parent, px, text));
}

// Sets both width and height to the text on one line, so the label can shrink as well as grow. The
// position stays.
void Label::FitToText() {
  const RECT need = MeasureText(hwnd_, Text(), 0, DT_SINGLELINE);
  SetWindowPos(hwnd_, nullptr, 0, 0, need.right, need.bottom, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Label::GrowToWrappedText() {
  RECT now{};
  GetClientRect(hwnd_, &now);
  const RECT need = MeasureText(hwnd_, Text(), now.right, DT_WORDBREAK);
  // Only the height changes, and only upwards: a label of 100 x 16 whose text needs 32 becomes 100
  // x 32, while shorter text leaves it as it is.
  if (need.bottom > now.bottom)
    SetWindowPos(hwnd_, nullptr, 0, 0, now.right, need.bottom, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

HBRUSH Label::OnColor(HDC dc) {
  SetTextColor(dc, colour_);
  // The text is drawn without a box of its own, and the returned brush fills the area behind it,
  // so the label blends into its parent.
  SetBkMode(dc, TRANSPARENT);
  return ParentBrush(hwnd_);
}

// ---- Button

Button::Button(std::wstring name, HWND parent, const RECT& px, std::wstring_view text) : Control(std::move(name)) {
  // BS_NOTIFY makes the button report focus changes to its parent, not just clicks.
  Attach(CreateChild(L"BUTTON", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | BS_NOTIFY, 0, parent, px, text));
}

// This only shows the shield icon; it doesn't raise any rights.
void Button::SetShield(bool shield) { SendMessageW(hwnd_, BCM_SETSHIELD, 0, shield ? TRUE : FALSE); }

void Button::Click() {
  // The check is needed for calls from the program and from TakeKey. A disabled native button
  // sends no BN_CLICKED, so OnCommand can do without it.
  if (Enabled()) Fire(onClick);
}

void Button::OnCommand(int code) {
  if (code == BN_CLICKED) Fire(onClick);
}

// Enter presses the focused button itself. The key is taken even if the button is disabled.
bool Button::TakeKey(const MSG& msg) {
  if (msg.message != WM_KEYDOWN || msg.wParam != VK_RETURN || msg.hwnd != hwnd_) return false;
  Click();
  return true;
}

// ---- Edit and Memo

Edit::Edit(std::wstring name, HWND parent, const RECT& px, std::wstring_view text, DWORD extraStyle)
    : Control(std::move(name)) {
  // Extra styles replace the default instead of adding to it, so a caller that passes some must
  // name the scrolling style too, as Memo does.
  const DWORD style = extraStyle ? extraStyle : ES_AUTOHSCROLL;
  Attach(CreateChild(L"EDIT", WS_VISIBLE | WS_TABSTOP | style, WS_EX_CLIENTEDGE, parent, px, text));
}

// ES_WANTRETURN puts Enter into the text instead of pressing the default button, and ES_NOHIDESEL
// keeps the selection visible while the focus is elsewhere.
Memo::Memo(std::wstring name, HWND parent, const RECT& px)
    : Edit(std::move(name), parent, px, L"",
           ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_WANTRETURN | ES_NOHIDESEL | WS_VSCROLL | WS_HSCROLL) {
  SendMessageW(hwnd_, EM_SETLIMITTEXT, 0, 0);  // lift the default limit
}

std::vector<std::wstring> Memo::Lines() const { return platform::SplitLines(Text()); }

void Memo::SetLines(const std::vector<std::wstring>& lines) {
  std::wstring text;
  // The last line gets a break as well: "a" and "b" become "a", CR LF, "b", CR LF.
  for (const std::wstring& line : lines) text += line + L"\r\n";
  SetText(text);
}

void Memo::AppendLine(std::wstring_view line) {
  // Like adding to a list of lines: every line ends with CR LF, an empty one too.
  const int length = GetWindowTextLengthW(hwnd_);
  const LRESULT lastLine = SendMessageW(hwnd_, EM_GETLINECOUNT, 0, 0) - 1;
  // EM_LINELENGTH expects the index of a character in the line, not a line number, so the start of
  // the last line is looked up first.
  const LRESULT lastStart = SendMessageW(hwnd_, EM_LINEINDEX, lastLine, 0);
  const bool atLineStart = SendMessageW(hwnd_, EM_LINELENGTH, lastStart, 0) == 0;
  // A last line that is still open is closed first: after "ab", adding "c" inserts CR LF, "c", CR
  // LF. In an empty memo or after a break only "c" and CR LF go in.
  std::wstring piece = atLineStart ? L"" : L"\r\n";
  piece += line;
  piece += L"\r\n";
  // An empty selection at the end makes the replacement an insertion there. FALSE in the next call
  // keeps it out of the undo buffer.
  SendMessageW(hwnd_, EM_SETSEL, length, length);
  SendMessageW(hwnd_, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(piece.c_str()));
}

bool Memo::TakeKey(const MSG& msg) { return msg.hwnd == hwnd_ && TabMovesOn(msg); }

// ---- CheckBox

CheckBox::CheckBox(std::wstring name, HWND parent, const RECT& px, std::wstring_view text) : Control(std::move(name)) {
  // The auto style flips the check mark before BN_CLICKED is sent, so onClick already reads the
  // new state.
  Attach(CreateChild(L"BUTTON", WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX | BS_NOTIFY, 0, parent, px, text));
}

bool CheckBox::Checked() const { return SendMessageW(hwnd_, BM_GETCHECK, 0, 0) == BST_CHECKED; }

void CheckBox::SetChecked(bool checked) { SendMessageW(hwnd_, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0); }

void CheckBox::OnCommand(int code) {
  if (code == BN_CLICKED) Fire(onClick);
}

// ---- ComboBox and DriveList

ComboBox::ComboBox(std::wstring name, HWND parent, const RECT& px, bool editable, DWORD extraStyle)
    : Control(std::move(name)), editable_(editable) {
  const DWORD style = (editable ? CBS_DROPDOWN | CBS_AUTOHSCROLL : CBS_DROPDOWNLIST) | extraStyle;
  // The height of a combo box window includes its drop-down list, so 200 pixels are added: a field
  // of 24 is created as 224.
  Attach(CreateChild(L"COMBOBOX", WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | style, 0, parent, TallerBy(px, 200)));
}

void ComboBox::SetItems(const std::vector<std::wstring>& items) {
  // CB_RESETCONTENT clears the edit field along with the list, so typed text is saved and put
  // back. A list without an edit field ends up with nothing selected.
  const std::wstring keep = editable_ ? Text() : L"";
  SendMessageW(hwnd_, CB_RESETCONTENT, 0, 0);
  for (const std::wstring& item : items) SendMessageW(hwnd_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
  if (editable_) SetText(keep);
}

std::vector<std::wstring> ComboBox::Items() const {
  std::vector<std::wstring> items;
  const int count = static_cast<int>(SendMessageW(hwnd_, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    const int length = static_cast<int>(SendMessageW(hwnd_, CB_GETLBTEXTLEN, i, 0));
    // CB_GETLBTEXTLEN doesn't count the terminating null that CB_GETLBTEXT writes, so there is one
    // character more until the resize.
    std::wstring item(static_cast<size_t>(length) + 1, L'\0');
    SendMessageW(hwnd_, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(item.data()));
    item.resize(static_cast<size_t>(length));
    items.push_back(item);
  }
  return items;
}

// With nothing selected the control answers CB_ERR, which is -1; SetItemIndex with -1 clears the
// selection in turn.
int ComboBox::ItemIndex() const { return static_cast<int>(SendMessageW(hwnd_, CB_GETCURSEL, 0, 0)); }
void ComboBox::SetItemIndex(int index) { SendMessageW(hwnd_, CB_SETCURSEL, index, 0); }

std::wstring ComboBox::Text() const {
  if (editable_) return Control::Text();
  const int index = ItemIndex();
  const std::vector<std::wstring> items = Items();
  // A selection outside the list (or a list that is gone) reads as no selection.
  if (index < 0 || static_cast<size_t>(index) >= items.size()) return {};
  return items[static_cast<size_t>(index)];
}

void ComboBox::SetText(std::wstring_view text) {
  if (editable_) {
    Control::SetText(text);
    return;
  }
  // Without an edit field the text can only select an existing item. The comparison is exact, an
  // unknown text leaves the selection alone, and of equal items the last one wins because the loop
  // runs on.
  const std::vector<std::wstring> items = Items();
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i] == text) SetItemIndex(static_cast<int>(i));
}

void ComboBox::ApplyDpi(UINT dpi) {
  // The base class goes first because the width is then read from the window as it left it; only
  // the height is set again here.
  Control::ApplyDpi(dpi);
  RECT rc{};
  GetWindowRect(hwnd_, &rc);  // room for the drop-down list below the field, as when created
  SetWindowPos(hwnd_, nullptr, 0, 0, rc.right - rc.left, Scale(Design().h + 200, dpi),
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void ComboBox::OnCommand(int code) {
  if (code == CBN_SELCHANGE || code == CBN_EDITCHANGE) Fire(onChange);
}

// With a look the list draws its own items, and CBS_HASSTRINGS makes the control still store their
// text, which OnDrawItem and Items read back. Without one the system draws, and no brush is made.
DriveList::DriveList(std::wstring name, HWND parent, const RECT& px, unsigned kinds, std::optional<Look> look)
    : ComboBox(std::move(name), parent, px, false, look ? CBS_OWNERDRAWFIXED | CBS_HASSTRINGS : 0),
      kinds_(kinds),
      look_(look),
      brush_(look ? CreateSolidBrush(look->background) : nullptr) {
  if (look_) ApplyItemHeight(DpiOf(hwnd_));
  Refresh();
}

void DriveList::ApplyItemHeight(UINT dpi) {
  // Index -1 means the closed field. All items of a fixed owner-drawn list share one height, so
  // setting it for index 0 covers them. Callers check look_ first, as it is read here without a
  // test.
  SendMessageW(hwnd_, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), Scale(look_->itemHeight, dpi));  // the field
  SendMessageW(hwnd_, CB_SETITEMHEIGHT, 0, Scale(look_->itemHeight, dpi));                         // the items
}

void DriveList::ApplyDpi(UINT dpi) {
  ComboBox::ApplyDpi(dpi);
  if (look_) ApplyItemHeight(dpi);
}

bool DriveList::OnDrawItem(const DRAWITEMSTRUCT& item) {
  if (!look_) return false;
  const bool selected = (item.itemState & ODS_SELECTED) != 0;
  // The background is filled first and over the whole item, since the text is drawn transparently
  // and old pixels would show through.
  FillRect(item.hDC, &item.rcItem, selected ? GetSysColorBrush(COLOR_HIGHLIGHT) : brush_.Get());
  // An id of -1 is a field with nothing selected: it gets its background and perhaps the focus
  // mark, but no text.
  if (item.itemID != static_cast<UINT>(-1)) {
    const LRESULT length = SendMessageW(hwnd_, CB_GETLBTEXTLEN, item.itemID, 0);
    std::wstring text(length > 0 ? static_cast<size_t>(length) : 0, L'\0');
    if (length > 0) SendMessageW(hwnd_, CB_GETLBTEXT, item.itemID, reinterpret_cast<LPARAM>(text.data()));
    RECT rc = item.rcItem;
    rc.left += Scale(look_->textOffset, DpiOf(hwnd_));
    SetBkMode(item.hDC, TRANSPARENT);
    SetTextColor(item.hDC, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    DrawTextW(item.hDC, text.c_str(), static_cast<int>(text.size()), &rc,
              DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
  if ((item.itemState & ODS_FOCUS) && !(item.itemState & ODS_NOFOCUSRECT)) DrawFocusRect(item.hDC, &item.rcItem);
  return true;
}

void DriveList::Refresh() {
  std::vector<std::wstring> drives;
  const DWORD mask = GetLogicalDrives();
  for (int i = 0; i < 26; ++i) {
    // Bit 0 stands for A, bit 1 for B and so on: a mask of binary 1100 means C and D.
    if (!(mask & (1u << i))) continue;
    // GetDriveTypeW needs the root with its backslash, as in "C:\"; the list keeps the first two
    // characters, "C:".
    const wchar_t root[] = {static_cast<wchar_t>(L'A' + i), L':', L'\\', 0};
    unsigned kind = 0;
    switch (GetDriveTypeW(root)) {
      case DRIVE_CDROM: kind = kCdRom; break;
      case DRIVE_REMOVABLE: kind = kRemovable; break;
      case DRIVE_FIXED: kind = kFixed; break;
      case DRIVE_REMOTE: kind = kRemote; break;
      default: break;
    }
    // A drive of another type has kind 0, which matches no filter.
    if (kind & kinds_) drives.push_back(std::wstring(root, 2));
  }
  // Read before SetItems empties the list and with it the selection.
  const wchar_t keep = Drive();
  SetItems(drives);
  // The first drive is the fallback, then the loop goes back to the drive chosen before if it is
  // still there. On the first call keep is 0, which matches no drive.
  SetItemIndex(drives.empty() ? -1 : 0);
  for (size_t i = 0; i < drives.size(); ++i)
    if (drives[i][0] == keep) SetItemIndex(static_cast<int>(i));
}

wchar_t DriveList::Drive() const {
  const std::wstring text = Text();
  // The null character stands for no selection.
  return text.empty() ? L'\0' : text[0];
}

// ---- StatusBar

StatusBar::StatusBar(std::wstring name, HWND parent) : Control(std::move(name)) {
  // The size can be zero because a status bar places itself along the bottom of its parent and
  // finds its own height.
  Attach(CreateWindowExW(0, STATUSCLASSNAMEW, L"", WS_CHILD | WS_VISIBLE | CCS_BOTTOM, 0, 0, 0, 0, parent, nullptr,
                         GetModuleHandleW(nullptr), nullptr));
  SendMessageW(hwnd_, SB_SIMPLE, TRUE, 0);
}

void StatusBar::SetText(std::wstring_view text) {
  text_ = std::wstring(text);
  // SB_SIMPLEID addresses the single text of simple mode, which the constructor switches on.
  SendMessageW(hwnd_, SB_SETTEXTW, SB_SIMPLEID, reinterpret_cast<LPARAM>(text_.c_str()));
}

int StatusBar::Height() const {
  RECT rc{};
  // The height comes from the window itself, since the control chose it.
  GetWindowRect(hwnd_, &rc);
  return rc.bottom - rc.top;
}

// ---- ProgressBar

ProgressBar::ProgressBar(std::wstring name, HWND parent, const RECT& px) : Control(std::move(name)) {
  Attach(CreateChild(PROGRESS_CLASSW, WS_VISIBLE, 0, parent, px));
  // With this range a position reads as a percentage.
  SendMessageW(hwnd_, PBM_SETRANGE32, 0, 100);
}

int ProgressBar::Position() const { return static_cast<int>(SendMessageW(hwnd_, PBM_GETPOS, 0, 0)); }
void ProgressBar::SetPosition(int position) { SendMessageW(hwnd_, PBM_SETPOS, position, 0); }

// ---- RichEdit

RichEdit::RichEdit(std::wstring name, HWND parent, const RECT& px) : Control(std::move(name)) {
  // The library registers the window class, so it must be loaded before the control is created.
  // The static makes this happen once; it is never unloaded, as open controls need its code. The
  // search is limited to the system folder.
  static const HMODULE library = LoadLibraryExW(L"msftedit.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  (void)library;
  // Editable unless its row asks for read-only (kReadOnly).
  Attach(CreateChild(MSFTEDIT_CLASS, WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL,
                     WS_EX_CLIENTEDGE, parent, px));
}

void RichEdit::Clear() { SetWindowTextW(hwnd_, L""); }

bool RichEdit::TakeKey(const MSG& msg) {
  // Only a read-only box gives Tab away; in an editable one it belongs to the text. The style is
  // read at each key, not remembered.
  return msg.hwnd == hwnd_ && (GetWindowLongPtrW(hwnd_, GWL_STYLE) & ES_READONLY) && TabMovesOn(msg);
}

void RichEdit::Append(std::wstring_view text, bool bold, COLORREF colour, int heightPt) {
  // This range puts the insertion point at the end of the text, so whatever was selected is not
  // replaced.
  CHARRANGE end{-1, -1};
  SendMessageW(hwnd_, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&end));
  CHARFORMAT2W format{};
  format.cbSize = sizeof(format);
  // Italic, underline and strikeout are in the mask but not in the effects, which switches them
  // off; otherwise new text would take them over from the text before it.
  format.dwMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_COLOR | CFM_SIZE;
  format.dwEffects = bold ? CFE_BOLD : 0;
  format.crTextColor = colour;
  // The control counts in twentieths of a point: 10 points are 200.
  format.yHeight = heightPt * 20;
  // With nothing selected the format applies to the text inserted next, so it must be set before
  // EM_REPLACESEL.
  SendMessageW(hwnd_, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
  SendMessageW(hwnd_, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(std::wstring(text).c_str()));
}

void RichEdit::AddEmptyLine() {
  const std::vector<std::wstring> lines = Lines();
  // Ends the last line only if it has text: "abc" gets a break, while "abc" with a break after it,
  // or an empty box, stays as it is. Repeated calls therefore don't pile up empty lines.
  if (!lines.empty() && !lines.back().empty()) Append(L"\r", false, RGB(0, 0, 0), 8);
}

std::vector<std::wstring> RichEdit::Lines() const {
  const std::wstring text = Text();
  std::vector<std::wstring> lines = platform::SplitLines(text);
  // After a final break the rich edit shows one more, empty line: the one the next text goes to.
  if (!text.empty() && (text.back() == L'\r' || text.back() == L'\n')) lines.emplace_back();
  return lines;
}

// An empty selection at 0 moves the caret to the top, and EM_SCROLLCARET then brings it into view,
// as after appending the box may show its end.
void RichEdit::CaretToStart() {
  CHARRANGE range{0, 0};
  SendMessageW(hwnd_, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
  SendMessageW(hwnd_, EM_SCROLLCARET, 0, 0);
}

}  // namespace ui
