#pragma once
// The control layer's base: a named, non-owning wrapper around one window handle, and the
// base of the windows of our own class, whose messages go to member functions.
#include <windows.h>

#include <functional>
#include <string>
#include <optional>
#include <string_view>

#include "ui/fonts.h"

namespace ui {

using Handler = std::function<void()>;

// Runs an event handler inside the program's error boundary.
void Fire(const Handler& handler);
// How many handlers are running now, one inside another (a nested message loop of a wait
// or a question runs handlers too).
int HandlerDepth();
// Runs each time the outermost handler has returned; one per thread.
void SetOutermostHandlerReturned(Handler action);

// Tells the top-level window that the keyboard focus moved to one of its controls.
void NotifyFocus(HWND focused);
// Keys before the dialog keys: a key for a window out of sight is never handed on (the focus
// goes to what is shown instead); F1 sends WM_HELP to the top-level window; the control
// with the focus and the windows around it may take the key (Control::TakeKey), then the
// top-level window (OnWindowKey). True when the key was taken. Called by every message loop
// before the message is dispatched.
bool HandleWindowKeys(const MSG& msg);

// How a control follows its parent's size.
enum class Align { None, Top, Bottom, Left, Client };

struct DesignRect {
  int x = 0, y = 0, w = 0, h = 0;  // 96-DPI pixels, relative to the parent
};

class Control {
 public:
  explicit Control(std::wstring name) : name_(std::move(name)) {}
  virtual ~Control() = default;
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  HWND Handle() const { return hwnd_; }
  const std::wstring& Name() const { return name_; }

  virtual std::wstring Text() const;
  virtual void SetText(std::wstring_view text);
  bool Enabled() const;
  virtual void SetEnabled(bool enabled);
  bool Visible() const;
  // Hiding moves the keyboard focus out first, to what the top-level window shows.
  void SetVisible(bool visible);
  void SetFont(HFONT font);

  // Position and size in 96-DPI pixels; applied scaled by the window's resolution.
  const DesignRect& Design() const { return design_; }
  void SetDesign(const DesignRect& rect);
  // Size in pixels of the window's client area.
  SIZE ClientSize() const;

  // The font as declared, kept so it can be made again for another resolution.
  void SetFontSpec(const FontSpec& font) { fontSpec_ = font; }
  // Places and sizes the control and makes its font for the given resolution (after the
  // window moved to a monitor with another one). Controls without a design size keep theirs.
  virtual void ApplyDpi(UINT dpi);
  // Sets the font; controls that draw their text themselves keep it for painting.
  virtual void ApplyFont(HFONT font) { SetFont(font); }

  // Notifications the parent hands back to the control they belong to.
  virtual void OnCommand(int code) {}
  virtual LRESULT OnNotify(NMHDR* header) { return 0; }
  // WM_CTLCOLOR*: a brush for the control's background, or nullptr for the default.
  virtual HBRUSH OnColor(HDC dc) { return nullptr; }
  // WM_DRAWITEM of an owner-drawn control; true when the control drew the item.
  virtual bool OnDrawItem(const DRAWITEMSTRUCT& item) { return false; }
  // A key pressed in this control or in one inside it, before the dialog keys see it (a
  // radio button's arrows, Tab in a text field); true when taken.
  virtual bool TakeKey(const MSG& msg) { return false; }

  static Control* FromHandle(HWND hwnd);

  // Click event of the controls that have one (buttons, pictures, links).
  Handler onClick;
  Align align = Align::None;

 protected:
  // Binds a standard control's handle to this wrapper.
  void Attach(HWND hwnd);
  HWND hwnd_ = nullptr;

 private:
  std::wstring name_;
  DesignRect design_;
  std::optional<FontSpec> fontSpec_;
};

// Base of the windows of our own class: panels, pages, pictures, the menu widgets and the
// main window. One trampoline binds the object at creation and forwards every message.
class CustomWindow : public Control {
 public:
  using Control::Control;
  ~CustomWindow() override;

  COLORREF Background() const { return background_; }
  void SetBackground(COLORREF colour);
  HBRUSH BackgroundBrush() const { return brush_; }
  // Places the children again for the present client size, as a change of size does.
  void Relayout() { Layout(); }
  // Top-level windows hear here that the keyboard focus moved to one of their controls.
  virtual void OnFocusMoved(HWND focused) {}
  // Top-level windows may take a key pressed in any of their controls here (true: taken).
  virtual bool OnWindowKey(const MSG& msg) { return false; }
  // Top-level windows: puts the keyboard focus on what is shown, where the Tab key starts.
  virtual void FocusShownContent();

 protected:
  void CreateCustom(HWND parent, DWORD style, DWORD exStyle, std::wstring_view text, const RECT& pixels);
  virtual LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam);
  // Paints the client area; the default fills it with the background colour.
  virtual void Paint(HDC dc, const RECT& client);
  // Runs on every change of size; the default aligns the children.
  virtual void Layout() { AlignChildren(); }
  // Lays out the children that have an alignment: top and bottom first, then left, then client.
  void AlignChildren();
  LRESULT Default(UINT msg, WPARAM wParam, LPARAM lParam);

 private:
  static LRESULT CALLBACK Trampoline(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  COLORREF background_ = RGB(255, 255, 255);
  HBRUSH brush_ = nullptr;
  HWND focusWhenInactive_ = nullptr;  // top-level windows: the control to give the focus back to
};

// Creates a standard control (BUTTON, EDIT, ...) as a child and binds it to the wrapper.
HWND CreateChild(const wchar_t* cls, DWORD style, DWORD exStyle, HWND parent, const RECT& pixels,
                 std::wstring_view text = {});

}  // namespace ui
