// The keys every message loop of the program looks at before the dialog keys.
#include "ui/focus_rules.h"
#include "ui/window.h"

namespace ui {
namespace {

bool IsKeyMessage(UINT message) { return message >= WM_KEYFIRST && message <= WM_KEYLAST; }

CustomWindow* TopWindowOf(HWND hwnd) {
  return dynamic_cast<CustomWindow*>(Control::FromHandle(GetAncestor(hwnd, GA_ROOT)));
}

}  // namespace

bool HandleWindowKeys(const MSG& msg) {
  if (!IsKeyMessage(msg.message) || !msg.hwnd) return false;
  CustomWindow* top = TopWindowOf(msg.hwnd);
  if (!top) return false;
  // A key for a window out of sight (the focus left on a page that was hidden) is dropped,
  // and the focus goes to what is shown: it must neither act on what the user cannot see
  // nor send the dialog keys looking for a visible window they never reach.
  const HWND focus = GetFocus();
  const bool focusHidden = focus && TopWindowOf(focus) == top && !IsWindowVisible(focus);
  if (!IsWindowVisible(msg.hwnd) || focusHidden) {
    if (IsWindowVisible(top->Handle()) && (focusHidden || HoldsFocus(msg.hwnd))) top->FocusShownContent();
    return true;
  }
  if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN) return false;
  if (msg.message == WM_KEYDOWN && msg.wParam == VK_F1) {
    SendMessageW(top->Handle(), WM_HELP, 0, 0);
    return true;
  }
  for (HWND hwnd = msg.hwnd; hwnd && hwnd != top->Handle(); hwnd = GetParent(hwnd))
    if (Control* control = Control::FromHandle(hwnd); control && control->TakeKey(msg)) return true;
  return top->OnWindowKey(msg);
}

}  // namespace ui
