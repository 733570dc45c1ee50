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

// A bitmap of the client's size to draw on first and then copy to the screen in one piece,
// so repaints do not flicker.
class OffscreenCanvas {
 public:
  OffscreenCanvas(HDC screen, const RECT& client)
      : screen_(screen),
        client_(client),
        memory_(CreateCompatibleDC(screen)),
        bitmap_(
            CreateCompatibleBitmap(screen, client.right > 1 ? client.right : 1, client.bottom > 1 ? client.bottom : 1)),
        selection_(memory_, bitmap_.Get()) {}
  ~OffscreenCanvas() {
    BitBlt(screen_, 0, 0, client_.right, client_.bottom, memory_, 0, 0, SRCCOPY);
  }
  OffscreenCanvas(const OffscreenCanvas&) = delete;
  OffscreenCanvas& operator=(const OffscreenCanvas&) = delete;
  HDC Get() const { return memory_; }

 private:
  struct MemoryDC {
    HDC dc;
    MemoryDC(HDC created) : dc(created) {}
    ~MemoryDC() { DeleteDC(dc); }
    operator HDC() const { return dc; }
  };
  HDC screen_;
  RECT client_;
  MemoryDC memory_;
  GdiObject<HBITMAP> bitmap_;
  Selection selection_;
};

}  // namespace ui
