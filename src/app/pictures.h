#pragma once
// The program's own pictures, drawn with GDI into the area they are given.
#include <windows.h>

namespace app {

void DrawLogo(HDC dc, const RECT& area);      // header logo, on black
void DrawMenuIcon(HDC dc, const RECT& area);  // three bars, on black
void DrawBackIcon(HDC dc, const RECT& area);  // back to the Tools menu

// Menu icons, white on black, in the order of the menu buttons.
void DrawPrepareIcon(HDC dc, const RECT& area);
void DrawIsoIcon(HDC dc, const RECT& area);
void DrawUsbIcon(HDC dc, const RECT& area);
void DrawUpdatesIcon(HDC dc, const RECT& area);
void DrawDownloadsIcon(HDC dc, const RECT& area);
void DrawSetupIcon(HDC dc, const RECT& area);
void DrawToolsIcon(HDC dc, const RECT& area);
void DrawLogIcon(HDC dc, const RECT& area);

}  // namespace app
