/*
 * Draws the logo and the icons as vector shapes with GDI, so they scale to the area they are
 * given. Each function lays a 40 x 40 Grid over its area and states its shapes in grid units,
 * which Grid turns into device pixels. The outline icons hold a Pen for the length of the
 * function, which also switches filling off, while Disc and Fill bring their own brushes.
 * Backgrounds are left to the caller, and later shapes cover earlier ones.
 */
#include "app/pictures.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "ui/gdi.h"

namespace app {
namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kAccent = RGB(0, 170, 210);
constexpr COLORREF kTeal = RGB(0, 64, 80);

// Maps a point of a 40 x 40 drawing grid into the area.
struct Grid {
  // Only a reference is kept, so the rectangle has to outlive the grid.
  const RECT& area;
  // Rounded to the nearest pixel: in an area 32 wide starting at 8, x = 5 gives 8 + 4 = 12. Width
  // and height scale separately, so an area that isn't square stretches the drawing.
  int X(double x) const { return area.left + static_cast<int>(std::lround(x * (area.right - area.left) / 40.0)); }
  int Y(double y) const { return area.top + static_cast<int>(std::lround(y * (area.bottom - area.top) / 40.0)); }
  // A length, so the area's left edge isn't added. The lower bound keeps strokes visible in tiny
  // areas: 2 units at 8 pixels wide would round to 0 and become 1.
  int W(double w) const { return std::max(1, static_cast<int>(std::lround(w * (area.right - area.left) / 40.0))); }
};

// Outlines only: a pen of the colour and no fill.
class Pen {
 public:
  Pen(HDC dc, COLORREF colour, int width)
      : pen_(CreatePen(PS_SOLID, width, colour)), selected_(dc, pen_.Get()), noFill_(dc, GetStockObject(NULL_BRUSH)) {}

 private:
  // The order of these members matters: the pen is created before it is selected, and destroyed
  // after both selections are gone, since GDI can't delete a pen that is still selected.
  ui::GdiObject<HPEN> pen_;
  ui::Selection selected_, noFill_;
};

void Line(HDC dc, const Grid& g, double x1, double y1, double x2, double y2) {
  MoveToEx(dc, g.X(x1), g.Y(y1), nullptr);
  LineTo(dc, g.X(x2), g.Y(y2));
}

void Fill(HDC dc, const RECT& rc, COLORREF colour) {
  const ui::GdiObject<HBRUSH> brush(CreateSolidBrush(colour));
  FillRect(dc, &rc, brush.Get());
}

void Disc(HDC dc, const Grid& g, double cx, double cy, double r, COLORREF colour) {
  const ui::GdiObject<HBRUSH> brush(CreateSolidBrush(colour));
  const ui::Selection fill(dc, brush.Get()), noOutline(dc, GetStockObject(NULL_PEN));
  // Ellipse leaves out the right and bottom edges of its box, hence the extra pixel.
  Ellipse(dc, g.X(cx - r), g.Y(cy - r), g.X(cx + r) + 1, g.Y(cy + r) + 1);
}

}  // namespace

void DrawLogo(HDC dc, const RECT& area) {
  const int h = area.bottom - area.top;
  // A disc with a hole, then the maker's name.
  const RECT square{area.left, area.top, area.left + h, area.bottom};
  // The grid covers only the square at the left end, 33 x 33 in an area of 145 x 33, so the disc
  // stays round.
  const Grid g{square};
  Disc(dc, g, 20, 20, 19, kAccent);
  // The hole is painted in black, not cut out, so it matches only a black background.
  Disc(dc, g, 20, 20, 6, RGB(0, 0, 0));
  Disc(dc, g, 20, 20, 3, kWhite);
  LOGFONTW lf{};
  // A negative height asks for the character height without internal leading; 33 pixels give -24.
  lf.lfHeight = -(h * 3 / 4);
  lf.lfWeight = FW_BOLD;
  lf.lfQuality = ANTIALIASED_QUALITY;
  wcscpy_s(lf.lfFaceName, L"Tahoma");
  const ui::GdiObject<HFONT> font(CreateFontIndirectW(&lf));
  const ui::Selection selected(dc, font.Get());
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, kWhite);
  // The text starts a quarter of the height after the disc: at 33 + 8 = 41 pixels for a height of
  // 33.
  RECT text{area.left + h + h / 4, area.top, area.right, area.bottom};
  DrawTextW(dc, L"ZEITHOF", -1, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

void DrawMenuIcon(HDC dc, const RECT& area) {
  const Grid g{area};
  for (double y : {10.0, 20.0, 30.0}) {
    // Each bar reaches 2 units to either side of its centre line; in a 32-pixel area all three
    // come out 4 pixels high.
    const RECT bar{g.X(5), g.Y(y - 2), g.X(35), g.Y(y + 2)};
    Fill(dc, bar, kWhite);
  }
}

void DrawBackIcon(HDC dc, const RECT& area) {
  const Grid g{area};
  // The disc comes first, as the arrow is drawn over it.
  Disc(dc, g, 20, 20, 18, kTeal);
  Pen pen(dc, kWhite, g.W(3.5));
  Line(dc, g, 29, 20, 12, 20);
  Line(dc, g, 12, 20, 19, 13);
  Line(dc, g, 12, 20, 19, 27);
}

void DrawPrepareIcon(HDC dc, const RECT& area) {
  const Grid g{area};
  Pen pen(dc, kWhite, g.W(2));
  // A folder with an arrow going into it.
  const POINT folder[] = {{g.X(6), g.Y(12)},  {g.X(15), g.Y(12)}, {g.X(18), g.Y(15)},
                          {g.X(34), g.Y(15)}, {g.X(34), g.Y(31)}, {g.X(6), g.Y(31)}, {g.X(6), g.Y(12)}};
  // Polyline doesn't close a figure by itself, so the seventh point repeats the first.
  Polyline(dc, folder, 7);
  Line(dc, g, 20, 19, 20, 28);
  Line(dc, g, 16, 24, 20, 28);
  Line(dc, g, 24, 24, 20, 28);
}

void DrawIsoIcon(HDC dc, const RECT& area) {
  const Grid g{area};
  Pen pen(dc, kWhite, g.W(2));
  Ellipse(dc, g.X(7), g.Y(7), g.X(33), g.Y(33));
  Ellipse(dc, g.X(17), g.Y(17), g.X(23), g.Y(23));
  // Arcs run anticlockwise by default, from the first radial point to the second: here from upper
  // right over the top to upper left, a highlight between rim and hole.
  Arc(dc, g.X(11), g.Y(11), g.X(29), g.Y(29), g.X(29), g.Y(11), g.X(11), g.Y(11));
}

void DrawUsbIcon(HDC dc, const RECT& area) {
  const Grid g{area};
  Pen pen(dc, kWhite, g.W(2));
  Rectangle(dc, g.X(14), g.Y(14), g.X(26), g.Y(34));
  Rectangle(dc, g.X(16), g.Y(6), g.X(24), g.Y(14));
  Line(dc, g, 18, 9, 18, 11);
  Line(dc, g, 22, 9, 22, 11);
}

void DrawUpdatesIcon(HDC dc, const RECT& area) {
  const Grid g{area};
  Pen pen(dc, kWhite, g.W(2));
  // Two arrows chasing each other round a circle.
  Arc(dc, g.X(8), g.Y(8), g.X(32), g.Y(32), g.X(32), g.Y(17), g.X(10), g.Y(13));
  // This arc and its arrowhead are the first pair turned by half a circle, each point (x, y)
  // becoming (40 - x, 40 - y). Change both halves together.
  Arc(dc, g.X(8), g.Y(8), g.X(32), g.Y(32), g.X(8), g.Y(23), g.X(30), g.Y(27));
  Line(dc, g, 31, 20, 27, 15);
  Line(dc, g, 31, 20, 35, 15);
  Line(dc, g, 9, 20, 5, 25);
  Line(dc, g, 9, 20, 13, 25);
}

void DrawDownloadsIcon(HDC dc, const RECT& area) {
  const Grid g{area};
  Pen pen(dc, kWhite, g.W(2));
  Line(dc, g, 20, 6, 20, 24);
  Line(dc, g, 13, 17, 20, 24);
  Line(dc, g, 27, 17, 20, 24);
  const POINT tray[] = {{g.X(7), g.Y(24)}, {g.X(7), g.Y(32)}, {g.X(33), g.Y(32)}, {g.X(33), g.Y(24)}};
  // Four points leave the tray open at the top, where the arrow comes in.
  Polyline(dc, tray, 4);
}

void DrawSetupIcon(HDC dc, const RECT& area) {
  const Grid g{area};
  Pen pen(dc, kWhite, g.W(2));
  // Four window panes.
  Rectangle(dc, g.X(8), g.Y(8), g.X(19), g.Y(19));
  Rectangle(dc, g.X(21), g.Y(8), g.X(32), g.Y(19));
  Rectangle(dc, g.X(8), g.Y(21), g.X(19), g.Y(32));
  Rectangle(dc, g.X(21), g.Y(21), g.X(32), g.Y(32));
}

void DrawToolsIcon(HDC dc, const RECT& area) {
  const Grid g{area};
  Pen pen(dc, kWhite, g.W(2));
  // A cog wheel.
  Ellipse(dc, g.X(12), g.Y(12), g.X(28), g.Y(28));
  Ellipse(dc, g.X(17), g.Y(17), g.X(23), g.Y(23));
  for (int i = 0; i < 8; ++i) {
    const double a = i * 3.14159265358979 / 4;
    // Eight teeth, 45 degrees apart, run from the wheel's rim at radius 8 out to 13. For i = 2 the
    // line goes from (20, 28) to (20, 33), downwards, because y grows down.
    Line(dc, g, 20 + 8 * std::cos(a), 20 + 8 * std::sin(a), 20 + 13 * std::cos(a), 20 + 13 * std::sin(a));
  }
}

void DrawLogIcon(HDC dc, const RECT& area) {
  const Grid g{area};
  Pen pen(dc, kWhite, g.W(2));
  Rectangle(dc, g.X(10), g.Y(6), g.X(30), g.Y(34));
  for (double y : {13.0, 19.0, 25.0}) Line(dc, g, 14, y, 26, y);
}

}  // namespace app
