#pragma once
// Where the keyboard focus goes when what holds it is hidden: never onto, nor left on, a
// window out of sight. The dialog keys look for a mnemonic among the visible windows,
// starting at the focus; a focus left on a hidden window makes that search go on forever,
// and the keys would act on controls the user cannot see.
#include <windows.h>

namespace ui {

// Whether the keyboard focus is on the window or on a window inside it.
bool HoldsFocus(HWND window);
// Whether the window can take the focus: it exists, is on screen with all its parents and
// is enabled.
bool CanTakeFocus(HWND window);
// The first window inside the container that the Tab key reaches (on screen, enabled, a tab
// stop), or nullptr.
HWND FirstTabStop(HWND container);
// Hides the window. When it holds the focus, the focus goes first to `next` if that can take
// it, else to what its top-level window shows (CustomWindow::FocusShownContent).
void HideKeepingFocus(HWND window, HWND next = nullptr);

}  // namespace ui
