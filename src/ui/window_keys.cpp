// The keys every message loop of the program looks at before the dialog keys.
#include "ui/focus_rules.h"
#include "ui/window.h"

namespace ui {
namespace {

bool IsKeyMessage(UINT message) { return message >= WM_KEYFIRST && message <= WM_KEYLAST; }

// On screen and enabled with every window around it: the dialog keys look for a mnemonic
// only among such windows and never come back to one that is not.
bool Reachable(HWND hwnd) {
  if (!IsWindowVisible(hwnd)) return false;
  for (HWND w = hwnd; w; w = GetAncestor(w, GA_PARENT)) {
    if (!IsWindowEnabled(w)) return false;
    if (w == GetAncestor(hwnd, GA_ROOT)) break;
  }
  return true;
}

CustomWindow* TopWindowOf(HWND hwnd) {
  return dynamic_cast<CustomWindow*>(Control::FromHandle(GetAncestor(hwnd, GA_ROOT)));
}

}  // namespace

bool HandleWindowKeys(const MSG& msg) {
  if (!IsKeyMessage(msg.message) || !msg.hwnd) return false;
  CustomWindow* top = TopWindowOf(msg.hwnd);
  if (!top) return false;
  // A key for a window out of sight (the focus left on a page that was hidden), or inside a
  // disabled one, is dropped, and the focus goes to what is shown: it must neither act on
  // what the user cannot see nor send the dialog keys looking for a window they never reach.
  const HWND focus = GetFocus();
  const bool focusLost = focus && TopWindowOf(focus) == top && !Reachable(focus);
  if (!Reachable(msg.hwnd) || focusLost) {
    if (Reachable(top->Handle()) && (focusLost || HoldsFocus(msg.hwnd))) top->FocusShownContent();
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
