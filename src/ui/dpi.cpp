/*
 * Gives a null window the system DPI and replaces a zero answer with 96.
 */
#include "ui/dpi.h"

namespace ui {

UINT DpiOf(HWND hwnd) {
  const UINT dpi = hwnd ? GetDpiForWindow(hwnd) : GetDpiForSystem();
  return dpi ? dpi : kDesignDpi;
}

}  // namespace ui
