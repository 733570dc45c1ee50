#pragma once
#include <windows.h>

namespace ui {

struct FontSpec {
  const wchar_t* face = L"Tahoma";
  int heightPx = 13;  // cell-less character height in 96-DPI pixels (Tahoma 8 pt)
  bool bold = false;
  bool underline = false;
};

inline constexpr FontSpec kBaseFont{L"Tahoma", 13, false, false};
inline constexpr FontSpec kPageFont{L"Tahoma", 16, false, false};

// Fonts live until the program ends; the same request gives the same handle.
HFONT GetFont(const FontSpec& font, UINT dpi);

}  // namespace ui
