#pragma once
#include <windows.h>

namespace ui {

inline constexpr UINT kDesignDpi = 96;

// Resolution of the monitor the window is on (96 when unknown).
UINT DpiOf(HWND hwnd);
// A length in 96-DPI pixels scaled to the given resolution.
inline int Scale(int px, UINT dpi) { return MulDiv(px, static_cast<int>(dpi), static_cast<int>(kDesignDpi)); }

}  // namespace ui
