/*
 * Binds C++ objects to window handles through the window's user data and routes messages to them.
 * For windows of the program's own class, Trampoline attaches the object during creation, then
 * passes messages to HandleMessage inside the error boundary. HandleMessage hands notifications
 * back to the child they came from, which may end in Fire running an event handler. A change of
 * size runs Layout, and resized children that are custom windows lay out their own children in
 * turn. Focus changes travel up to the top-level window, which remembers the focused control while
 * it is inactive.
 */
#include "ui/window.h"

#include "platform/error_report.h"
#include "ui/dpi.h"
#include "ui/focus_rules.h"

namespace ui {
namespace {

constexpr const wchar_t* kClassName = L"ZhfMediforgeWindow";

// The program's top-level window that holds the window, or nullptr for one not made here.
CustomWindow* TopWindowOf(HWND hwnd) {
  return dynamic_cast<CustomWindow*>(Control::FromHandle(GetAncestor(hwnd, GA_ROOT)));
}

}  // namespace

void NotifyFocus(HWND focused) {
  if (CustomWindow* top = TopWindowOf(focused)) top->OnFocusMoved(focused);
}

namespace {
thread_local int t_handlerDepth = 0;
thread_local Handler t_outermostReturned;
}  // namespace

// An empty handler does not count and triggers nothing. If a handler at depth 1 runs another, the
// inner one goes to 2 and back to 1 without the action; only the outer return to 0 runs it.
void Fire(const Handler& handler) {
  if (!handler) return;
  ++t_handlerDepth;
  platform::ReportErrors(handler);
  if (--t_handlerDepth == 0 && t_outermostReturned) {
    const Handler action = t_outermostReturned;  // it may replace itself
    action();
  }
}

int HandlerDepth() { return t_handlerDepth; }
void SetOutermostHandlerReturned(Handler action) { t_outermostReturned = std::move(action); }

std::wstring Control::Text() const {
  const int length = GetWindowTextLengthW(hwnd_);
  // One extra character leaves room for the terminator, which the resize below cuts off again; a
  // failed read gives an empty string.
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  const int got = GetWindowTextW(hwnd_, text.data(), length + 1);
  text.resize(static_cast<size_t>(got > 0 ? got : 0));
  return text;
}

// The copy supplies the terminating zero that a string_view does not promise.
void Control::SetText(std::wstring_view text) { SetWindowTextW(hwnd_, std::wstring(text).c_str()); }

bool Control::Enabled() const { return IsWindowEnabled(hwnd_) != FALSE; }
void Control::SetEnabled(bool enabled) { EnableWindow(hwnd_, enabled ? TRUE : FALSE); }
// Reads the control's own style bit, not IsWindowVisible, so a control on a hidden page still
// counts as visible.
bool Control::Visible() const { return (GetWindowLongPtrW(hwnd_, GWL_STYLE) & WS_VISIBLE) != 0; }
void Control::SetVisible(bool visible) {
  if (visible) ShowWindow(hwnd_, SW_SHOWNA);
  else HideKeepingFocus(hwnd_);
}
void Control::SetFont(HFONT font) { SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE); }

// May be called before the window exists: the rectangle is then only stored, for a later ApplyDpi.
void Control::SetDesign(const DesignRect& rect) {
  design_ = rect;
  if (!hwnd_) return;
  const UINT dpi = DpiOf(hwnd_);
  SetWindowPos(hwnd_, nullptr, Scale(rect.x, dpi), Scale(rect.y, dpi), Scale(rect.w, dpi), Scale(rect.h, dpi),
               SWP_NOZORDER | SWP_NOACTIVATE);
}

void Control::ApplyDpi(UINT dpi) {
  if (design_.w > 0 || design_.h > 0)
    SetWindowPos(hwnd_, nullptr, Scale(design_.x, dpi), Scale(design_.y, dpi), Scale(design_.w, dpi),
                 Scale(design_.h, dpi), SWP_NOZORDER | SWP_NOACTIVATE);
  if (fontSpec_) ApplyFont(GetFont(*fontSpec_, dpi));
}

SIZE Control::ClientSize() const {
  RECT rc{};
  GetClientRect(hwnd_, &rc);
  return {rc.right - rc.left, rc.bottom - rc.top};
}

// The user data is cast unchecked, so a window passed here must hold either zero or a Control
// pointer there; nothing else may use that slot.
Control* Control::FromHandle(HWND hwnd) {
  return hwnd ? reinterpret_cast<Control*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)) : nullptr;
}

void Control::Attach(HWND hwnd) {
  hwnd_ = hwnd;
  SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

// Only creates the window and returns its handle; the wrapper's constructor binds it with Attach.
HWND CreateChild(const wchar_t* cls, DWORD style, DWORD exStyle, HWND parent, const RECT& px, std::wstring_view text) {
  return CreateWindowExW(exStyle, cls, std::wstring(text).c_str(), style | WS_CHILD, px.left, px.top, px.right - px.left,
                         px.bottom - px.top, parent, nullptr, GetModuleHandleW(nullptr), nullptr);
}

// Clearing the user data makes Trampoline send later messages to DefWindowProcW instead of to a
// destroyed object. The window itself is not destroyed here.
CustomWindow::~CustomWindow() {
  if (hwnd_ && IsWindow(hwnd_)) SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
  if (brush_) DeleteObject(brush_);
}

void CustomWindow::SetBackground(COLORREF colour) {
  background_ = colour;
  if (brush_) DeleteObject(brush_);
  brush_ = CreateSolidBrush(colour);
  if (hwnd_) InvalidateRect(hwnd_, nullptr, TRUE);
}

void CustomWindow::CreateCustom(HWND parent, DWORD style, DWORD exStyle, std::wstring_view text, const RECT& px) {
  // A function-local static registers the class once, at the first window created, and later calls
  // reuse it.
  static const ATOM atom = [] {
    WNDCLASSEXW wc{sizeof(wc)};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = Trampoline;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hIcon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1));
    wc.lpszClassName = kClassName;
    return RegisterClassExW(&wc);
  }();
  (void)atom;
  if (!brush_) brush_ = CreateSolidBrush(background_);
  // Overlapping siblings (the Tools menu over its sub-pages) must not paint over each other.
  if (style & WS_CHILD) style |= WS_CLIPSIBLINGS;
  // The handle needs no storing here: Trampoline sets hwnd_ from the last argument while this call
  // is still running, so HandleMessage can use it during creation.
  CreateWindowExW(exStyle, kClassName, std::wstring(text).c_str(), style, px.left, px.top, px.right - px.left,
                  px.bottom - px.top, parent, nullptr, GetModuleHandleW(nullptr), this);
}

LRESULT CALLBACK CustomWindow::Trampoline(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) {
    // The pointer passes through void*, so it must have been handed over as a CustomWindow*, as
    // `this` in CreateCustom is.
    auto* self = static_cast<CustomWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    self->Attach(hwnd);
  }
  auto* self = static_cast<CustomWindow*>(FromHandle(hwnd));
  // Reached by messages that come before WM_NCCREATE and by those after the object is gone.
  if (!self) return DefWindowProcW(hwnd, msg, wParam, lParam);
  // Stays 0 as the answer if HandleMessage throws.
  LRESULT result = 0;
  platform::ReportErrors([&] { result = self->HandleMessage(msg, wParam, lParam); });
  return result;
}

LRESULT CustomWindow::Default(UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(hwnd_, msg, wParam, lParam);
}

void CustomWindow::Paint(HDC dc, const RECT& client) { FillRect(dc, &client, brush_); }

void CustomWindow::FocusShownContent() {
  const HWND first = FirstTabStop(hwnd_);
  SetFocus(first ? first : hwnd_);
}

// Each pass cuts its children's strips from the free area. In 800 by 600, a top child 50 high, a
// bottom one 30 high and a left one 200 wide leave 200,50 to 800,570 for Client. Client children
// cut nothing off, so several of them share the same area. Within a pass, z-order decides who is
// nearest the edge, and hidden children take space too.
void CustomWindow::AlignChildren() {
  RECT free;
  GetClientRect(hwnd_, &free);
  for (Align pass : {Align::Top, Align::Bottom, Align::Left, Align::Client}) {
    for (HWND child = GetWindow(hwnd_, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
      Control* control = FromHandle(child);
      if (!control || control->align != pass) continue;
      RECT now;
      // These are screen coordinates, so only the differences are used.
      GetWindowRect(child, &now);
      const int w = now.right - now.left, h = now.bottom - now.top;
      RECT to = free;
      switch (pass) {
        case Align::Top: to.bottom = free.top + h; free.top = to.bottom; break;
        case Align::Bottom: to.top = free.bottom - h; free.bottom = to.top; break;
        case Align::Left: to.right = free.left + w; free.left = to.right; break;
        default: break;
      }
      SetWindowPos(child, nullptr, to.left, to.top, to.right - to.left, to.bottom - to.top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
}

LRESULT CustomWindow::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_COMMAND:
      // A zero lParam means a menu or accelerator command, which has no control to hand it to.
      if (lParam) {
        const int code = HIWORD(wParam);
        HWND from = reinterpret_cast<HWND>(lParam);
        if (code == BN_SETFOCUS || code == EN_SETFOCUS || code == CBN_SETFOCUS || code == LBN_SETFOCUS)
          NotifyFocus(from);
        if (Control* child = FromHandle(from)) child->OnCommand(code);
        return 0;
      }
      break;
    case WM_SETFOCUS:
      NotifyFocus(hwnd_);
      break;
    case WM_ACTIVATE:
      // A top-level window keeps the control that had the focus while another window (a
      // message box, the CPU-Info window) is active, and gives it back, as a dialog does.
      if (GetWindowLongPtrW(hwnd_, GWL_STYLE) & WS_CHILD) break;
      if (LOWORD(wParam) == WA_INACTIVE) {
        const HWND focus = GetFocus();
        // The window itself is not remembered, so an earlier control stays stored if no child has
        // the focus now.
        if (focus && focus != hwnd_ && IsChild(hwnd_, focus)) focusWhenInactive_ = focus;
        return 0;
      }
      if (HIWORD(wParam)) break;  // minimised: nothing to focus
      // The remembered control may have been hidden or disabled meanwhile, so it is tested again.
      // Returning without Default matters: the default handling would put the focus on the window
      // itself.
      if (CanTakeFocus(focusWhenInactive_) && IsChild(hwnd_, focusWhenInactive_)) SetFocus(focusWhenInactive_);
      else FocusShownContent();
      return 0;
    case WM_SIZE:
      Layout();
      break;
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (Control* child = FromHandle(item->hwndItem); child && child->OnDrawItem(*item)) return TRUE;
      break;
    }
    case WM_NOTIFY: {
      auto* header = reinterpret_cast<NMHDR*>(lParam);
      // The child's result goes back unchanged, since some notifications are answered through it.
      if (Control* child = FromHandle(header->hwndFrom)) return child->OnNotify(header);
      break;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX: {
      HDC dc = reinterpret_cast<HDC>(wParam);
      // The child's own brush comes first. Without one, labels and buttons get this window's
      // colour, while edit fields and lists fall through to the system's. The brush stays owned
      // here.
      if (Control* child = FromHandle(reinterpret_cast<HWND>(lParam)))
        if (HBRUSH brush = child->OnColor(dc)) return reinterpret_cast<LRESULT>(brush);
      if (msg == WM_CTLCOLORSTATIC || msg == WM_CTLCOLORBTN) {
        // Labels, radio buttons and check boxes take the colour of the window they sit on.
        SetBkColor(dc, background_);
        return reinterpret_cast<LRESULT>(brush_);
      }
      break;
    }
    // Claims the background as erased to avoid flicker, so Paint must cover the whole client area;
    // an override that leaves gaps would show old pixels.
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd_, &ps);
      RECT client;
      GetClientRect(hwnd_, &client);
      Paint(dc, client);
      EndPaint(hwnd_, &ps);
      return 0;
    }
    // Draws into the caller's device context, so BeginPaint and EndPaint have no place here.
    case WM_PRINTCLIENT: {
      RECT client;
      GetClientRect(hwnd_, &client);
      Paint(reinterpret_cast<HDC>(wParam), client);
      return 0;
    }
    default:
      break;
  }
  return Default(msg, wParam, lParam);
}

}  // namespace ui
