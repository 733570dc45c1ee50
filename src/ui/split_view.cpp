/*
 * Switches the menu between two design widths and resizes its window to match, keeping the height
 * it has.
 */
#include "ui/split_view.h"

#include "ui/dpi.h"

namespace ui {

SplitView::SplitView(std::wstring name, HWND parent, const RECT& px, int openedWidth, int compactWidth)
    : Panel(std::move(name), parent, px, RGB(0, 0, 0)), openedWidth_(openedWidth), compactWidth_(compactWidth) {}

void SplitView::SetOpened(bool opened) {
  if (opened == opened_) return;
  opened_ = opened;
  RECT rc{};
  GetWindowRect(hwnd_, &rc);
  // DesignWidth reads opened_, so the flag must be set before this call. SWP_NOMOVE makes the zero
  // position ignored.
  SetWindowPos(hwnd_, nullptr, 0, 0, Scale(DesignWidth(), DpiOf(hwnd_)), rc.bottom - rc.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // The parent lays out the page area again beside the new width.
  if (auto* parent = dynamic_cast<CustomWindow*>(FromHandle(GetParent(hwnd_)))) parent->Relayout();
}

// Takes the resolution from the caller instead of asking the window, and leaves laying out the
// parent to the caller.
void SplitView::ApplyWidth(UINT dpi) {
  RECT rc{};
  GetWindowRect(hwnd_, &rc);
  SetWindowPos(hwnd_, nullptr, 0, 0, Scale(DesignWidth(), dpi), rc.bottom - rc.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace ui
