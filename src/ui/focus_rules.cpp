#include "ui/focus_rules.h"

#include "ui/window.h"

namespace ui {

bool HoldsFocus(HWND window) {
  const HWND focus = GetFocus();
  return window && focus && (focus == window || IsChild(window, focus));
}

bool CanTakeFocus(HWND window) {
  return window && IsWindow(window) && IsWindowVisible(window) && IsWindowEnabled(window);
}

HWND FirstTabStop(HWND container) {
  // In the order the Tab key takes: the siblings from the top of the z-order, into the
  // windows that hold controls of their own.
  for (HWND child = GetWindow(container, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    const LONG_PTR style = GetWindowLongPtrW(child, GWL_STYLE);
    if (!(style & WS_VISIBLE) || (style & WS_DISABLED)) continue;
    if (GetWindowLongPtrW(child, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) {
      if (const HWND inner = FirstTabStop(child)) return inner;
    } else if (style & WS_TABSTOP) {
      return child;
    }
  }
  return nullptr;
}

void HideKeepingFocus(HWND window, HWND next) {
  if (HoldsFocus(window)) {
    // Hidden first, so that what is shown is found without it; no message comes in between.
    ShowWindow(window, SW_HIDE);
    if (CanTakeFocus(next)) {
      SetFocus(next);
    } else if (auto* top = dynamic_cast<CustomWindow*>(Control::FromHandle(GetAncestor(window, GA_ROOT)))) {
      top->FocusShownContent();
    }
    if (HoldsFocus(window)) SetFocus(GetAncestor(window, GA_ROOT));  // nothing shown takes it
    return;
  }
  ShowWindow(window, SW_HIDE);
}

}  // namespace ui
