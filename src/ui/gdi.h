#pragma once
// Guards for GDI state, so every selection is undone and every object and DC given back on
// every way out of a paint or measure routine.
#include <windows.h>

namespace ui {

// Selects an object into a DC and puts the previous one back at the end of the scope.
class Selection {
 public:
  Selection(HDC dc, HGDIOBJ object) : dc_(dc), previous_(SelectObject(dc, object)) {}
  ~Selection() { SelectObject(dc_, previous_); }
  Selection(const Selection&) = delete;
  Selection& operator=(const Selection&) = delete;

 private:
  HDC dc_;
  HGDIOBJ previous_;
};

// An owned pen, brush, font or bitmap, deleted at the end of the scope (after the
// selections made later, which are undone first).
template <class Object>
class GdiObject {
 public:
  explicit GdiObject(Object object) : object_(object) {}
  ~GdiObject() {
    if (object_) DeleteObject(object_);
  }
  GdiObject(const GdiObject&) = delete;
  GdiObject& operator=(const GdiObject&) = delete;
  Object Get() const { return object_; }

 private:
  Object object_;
};

// The DC of a window's client area, for measuring outside WM_PAINT.
class ClientDC {
 public:
  explicit ClientDC(HWND hwnd) : hwnd_(hwnd), dc_(GetDC(hwnd)) {}
  ~ClientDC() { ReleaseDC(hwnd_, dc_); }
  ClientDC(const ClientDC&) = delete;
  ClientDC& operator=(const ClientDC&) = delete;
  HDC Get() const { return dc_; }

 private:
  HWND hwnd_;
  HDC dc_;
};

// A bitmap of at least the client's size to draw on first and then copy to the screen in one
// piece, so repaints do not flicker. It is kept from paint to paint: a window that repaints
// many times a second (the log while it fills) does not make and free one each time.
class BackBuffer {
 public:
  BackBuffer() = default;
  ~BackBuffer() { Release(); }
  BackBuffer(const BackBuffer&) = delete;
  BackBuffer& operator=(const BackBuffer&) = delete;

  // A DC holding a bitmap at least the client's size, to draw on before Present.
  HDC Prepare(HDC screen, const RECT& client) {
    const LONG width = client.right > 1 ? client.right : 1, height = client.bottom > 1 ? client.bottom : 1;
    if (memory_ && width <= width_ && height <= height_) return memory_;
    Release();
    memory_ = CreateCompatibleDC(screen);
    bitmap_ = CreateCompatibleBitmap(screen, width, height);
    previous_ = SelectObject(memory_, bitmap_);
    width_ = width;
    height_ = height;
    return memory_;
  }
  void Present(HDC screen, const RECT& client) const {
    BitBlt(screen, 0, 0, client.right, client.bottom, memory_, 0, 0, SRCCOPY);
  }

 private:
  void Release() {
    if (memory_) {
      SelectObject(memory_, previous_);
      DeleteDC(memory_);
    }
    if (bitmap_) DeleteObject(bitmap_);
    memory_ = nullptr;
    bitmap_ = nullptr;
  }
  HDC memory_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ previous_ = nullptr;
  LONG width_ = 0, height_ = 0;
};

// Black or white, whichever stands out more on the colour (by its luminance).
inline COLORREF ContrastingColour(COLORREF background) {
  const int luminance = 299 * GetRValue(background) + 587 * GetGValue(background) + 114 * GetBValue(background);
  return luminance > 128 * 1000 ? RGB(0, 0, 0) : RGB(255, 255, 255);
}

// A solid focus frame in black or white, whichever stands out on the background. The
// system's dotted frame inverts what lies below it, which on a coloured background comes out
// in a colour hard to see (orange on blue).
inline void DrawFocusMark(HDC dc, const RECT& rc, COLORREF background) {
  const GdiObject<HBRUSH> brush(CreateSolidBrush(ContrastingColour(background)));
  FrameRect(dc, &rc, brush.Get());
}

}  // namespace ui
