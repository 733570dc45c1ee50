// The read-only table of text: the list-view control in its report view.
#include "ui/controls.h"

#include <commctrl.h>

#include "ui/dpi.h"

namespace ui {

ListView::ListView(std::wstring name, HWND parent, const RECT& px, std::span<const ListColumn> columns)
    : Control(std::move(name)), columns_(columns.begin(), columns.end()) {
  // Runs once, for the first table made; the window class must be registered before CreateChild
  // asks for it.
  static const bool registered = [] {
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_LISTVIEW_CLASSES};
    return InitCommonControlsEx(&icc) != FALSE;
  }();
  (void)registered;
  Attach(CreateChild(WC_LISTVIEWW, WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_NOSORTHEADER,
                     WS_EX_CLIENTEDGE, parent, px));
  SendMessageW(hwnd_, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
               LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | LVS_EX_LABELTIP | LVS_EX_DOUBLEBUFFER);
  const UINT dpi = DpiOf(hwnd_);
  for (size_t i = 0; i < columns_.size(); ++i) {
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.pszText = const_cast<wchar_t*>(columns_[i].caption);
    column.cx = Scale(columns_[i].width, dpi);
    SendMessageW(hwnd_, LVM_INSERTCOLUMNW, i, reinterpret_cast<LPARAM>(&column));
  }
}

// Replaces all rows with redrawing switched off, so that the table is painted once at the end and
// not after each cell.
void ListView::SetRows(const std::vector<std::vector<std::wstring>>& rows) {
  SendMessageW(hwnd_, WM_SETREDRAW, FALSE, 0);
  SendMessageW(hwnd_, LVM_DELETEALLITEMS, 0, 0);
  for (size_t r = 0; r < rows.size(); ++r) {
    // Cells beyond the last column are dropped.
    for (size_t c = 0; c < rows[r].size() && c < columns_.size(); ++c) {
      LVITEMW item{};
      item.mask = LVIF_TEXT;
      item.iItem = static_cast<int>(r);
      item.iSubItem = static_cast<int>(c);
      item.pszText = const_cast<wchar_t*>(rows[r][c].c_str());
      // Column 0 creates the item and the later columns fill its cells, so the order matters. The
      // insert takes the row from iItem, the text message takes it from wParam, hence r is given
      // both ways.
      SendMessageW(hwnd_, c == 0 ? LVM_INSERTITEMW : LVM_SETITEMTEXTW, r, reinterpret_cast<LPARAM>(&item));
    }
  }
  SendMessageW(hwnd_, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(hwnd_, nullptr, TRUE);
}

// Reads the cells back from the control, one for each column, so a row set with fewer cells comes
// back filled up with empty strings. A text is cut at 511 characters, which leaves room for the
// terminator.
std::vector<std::vector<std::wstring>> ListView::Rows() const {
  std::vector<std::vector<std::wstring>> rows;
  const int count = static_cast<int>(SendMessageW(hwnd_, LVM_GETITEMCOUNT, 0, 0));
  for (int r = 0; r < count; ++r) {
    std::vector<std::wstring>& row = rows.emplace_back();
    for (size_t c = 0; c < columns_.size(); ++c) {
      wchar_t text[512] = {};
      LVITEMW item{};
      item.iSubItem = static_cast<int>(c);
      item.pszText = text;
      item.cchTextMax = static_cast<int>(std::size(text));
      SendMessageW(hwnd_, LVM_GETITEMTEXTW, r, reinterpret_cast<LPARAM>(&item));
      row.emplace_back(text);
    }
  }
  return rows;
}

// Asks the control rather than columns_, with up to 127 characters a caption.
std::vector<std::wstring> ListView::ColumnCaptions() const {
  std::vector<std::wstring> captions;
  for (size_t i = 0; i < columns_.size(); ++i) {
    wchar_t text[128] = {};
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT;
    column.pszText = text;
    column.cchTextMax = static_cast<int>(std::size(text));
    SendMessageW(hwnd_, LVM_GETCOLUMNW, i, reinterpret_cast<LPARAM>(&column));
    captions.emplace_back(text);
  }
  return captions;
}

LRESULT ListView::OnNotify(NMHDR* header) {
  switch (header->code) {
    case NM_SETFOCUS:
    case NM_KILLFOCUS:
      // The frame drawn below depends on the focus, so it has to be repainted when the focus comes
      // or goes.
      InvalidateRect(hwnd_, nullptr, TRUE);
      return 0;
    case NM_CUSTOMDRAW: {
      auto* draw = reinterpret_cast<NMCUSTOMDRAW*>(header);
      // Without this answer the control does not send the CDDS_POSTPAINT stage.
      if (draw->dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYPOSTPAINT;
      // With no rows there is no item to carry the focus mark, so a frame round the empty area
      // shows it instead.
      if (draw->dwDrawStage == CDDS_POSTPAINT && GetFocus() == hwnd_ &&
          SendMessageW(hwnd_, LVM_GETITEMCOUNT, 0, 0) == 0) {
        RECT rows{};
        GetClientRect(hwnd_, &rows);
        RECT head{};
        GetWindowRect(reinterpret_cast<HWND>(SendMessageW(hwnd_, LVM_GETHEADER, 0, 0)), &head);
        // The header's rectangle is in screen coordinates, so only its height is used: a header of
        // 24 pixels moves the frame's top to 24, and to 25 after the inset.
        rows.top += head.bottom - head.top;
        InflateRect(&rows, -1, -1);
        SetTextColor(draw->hdc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(draw->hdc, GetSysColor(COLOR_WINDOW));
        DrawFocusRect(draw->hdc, &rows);
      }
      return CDRF_DODEFAULT;
    }
    default:
      return 0;
  }
}

// The font is kept as a specification, not a handle, so that each later DPI change can ask for the
// fitting size.
void ListView::SetHeaderFont(const FontSpec& font) {
  headerFont_ = font;
  ApplyDpi(DpiOf(hwnd_));
}

void ListView::ApplyDpi(UINT dpi) {
  Control::ApplyDpi(dpi);
  if (headerFont_) {
    const HWND header = reinterpret_cast<HWND>(SendMessageW(hwnd_, LVM_GETHEADER, 0, 0));
    SendMessageW(header, WM_SETFONT, reinterpret_cast<WPARAM>(GetFont(*headerFont_, dpi)), TRUE);
    // The list lays out its header again when its size changes.
    RECT rc{};
    GetWindowRect(hwnd_, &rc);
    // Setting the same size again would count as no change, so the height goes up by one pixel and
    // back, for instance 200, 201, 200.
    SetWindowPos(hwnd_, nullptr, 0, 0, rc.right - rc.left, rc.bottom - rc.top + 1,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowPos(hwnd_, nullptr, 0, 0, rc.right - rc.left, rc.bottom - rc.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // Scaled from the widths in columns_, not from the present ones, so rounding does not build up
  // over several changes; a width the user dragged is replaced.
  for (size_t i = 0; i < columns_.size(); ++i)
    SendMessageW(hwnd_, LVM_SETCOLUMNWIDTH, i, Scale(columns_[i].width, dpi));
}

}  // namespace ui
