#pragma once
// Names and roles for assistive technology, for the windows the program draws itself: an
// accessible object whose children are the window's items (the category menu's buttons, the
// Tools list's links), or which stands for the window alone (a picture, a link label).
#include <windows.h>

#include <oleacc.h>

#include <string>

namespace ui {

// What the accessible object asks of its window. Item i is child i + 1; a window without
// items answers for itself (child 0) only.
class AccessibleItems {
 public:
  virtual size_t AccessibleCount() const = 0;
  virtual std::wstring AccessibleName(size_t index) const = 0;
  virtual long AccessibleRole(size_t index) const = 0;
  virtual bool AccessibleSelected(size_t index) const = 0;
  virtual bool AccessibleFocused(size_t index) const = 0;  // the window itself has the focus too
  virtual RECT AccessibleRect(size_t index) const = 0;     // client pixels
  virtual std::wstring AccessibleAction(size_t index) const = 0;
  virtual void AccessibleDoDefault(size_t index) = 0;
  virtual void AccessibleTakeFocus(size_t index) = 0;
  // The window as a whole.
  virtual std::wstring AccessibleWindowName() const = 0;
  virtual long AccessibleWindowRole() const = 0;

 protected:
  ~AccessibleItems() = default;
};

// Owned by the window: made when first asked for, cut off from the window when it goes
// (a client may hold the object longer; it then answers that the window is gone).
class AccessibleObject {
 public:
  explicit AccessibleObject(AccessibleItems& items) : items_(items) {}
  ~AccessibleObject();
  AccessibleObject(const AccessibleObject&) = delete;
  AccessibleObject& operator=(const AccessibleObject&) = delete;
  // The answer to WM_GETOBJECT for the window: the object for OBJID_CLIENT, else 0 (the
  // system's own).
  LRESULT AnswerGetObject(HWND hwnd, WPARAM wParam, LPARAM lParam);
  // The object itself, with a reference for the caller.
  IAccessible* Get(HWND hwnd);

 private:
  AccessibleItems& items_;
  IAccessible* object_ = nullptr;
};

}  // namespace ui
