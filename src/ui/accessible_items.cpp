/*
 * Answers assistive technology through IAccessible on behalf of a window that describes itself
 * with AccessibleItems. A request for the client object arrives in AnswerGetObject, which makes
 * the object on first use and has oleacc turn it into the message result. Queries that name a
 * child go through Child, which turns the child number into an item index, and only then ask the
 * window. Reference counting decides how long the object lives, while the window's owner cuts the
 * items pointer when it goes. From then on the answers that need the window are
 * CO_E_OBJNOTCONNECTED.
 */
#include "ui/accessible_items.h"

#include <atomic>

namespace ui {
namespace {

// The accessible object proper. It holds the window's items until the window cuts it off.
class ItemsAccessible final : public IAccessible {
 public:
  ItemsAccessible(HWND hwnd, AccessibleItems& items) : hwnd_(hwnd), items_(&items) {}
  // From here on Gone() is true, which is what keeps the methods from following a pointer to a
  // window object that no longer exists. The memory itself stays until the last reference is
  // released.
  void CutOff() { items_ = nullptr; }

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IAccessible) {
      *out = static_cast<IAccessible*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    // The result of the decrement is kept in a local: after it another thread may release the last
    // reference, so the members must not be read again.
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

  // IDispatch: clients of this object call its methods directly.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    if (count) *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return E_NOTIMPL;
  }

  // IAccessible
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
    if (!parent) return E_POINTER;
    *parent = nullptr;
    // S_FALSE with a null pointer says that there is no parent to report, as distinct from the
    // error for a window that is gone.
    return Gone() ? CO_E_OBJNOTCONNECTED : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override {
    if (!count) return E_POINTER;
    if (Gone()) return CO_E_OBJNOTCONNECTED;
    *count = static_cast<long>(items_->AccessibleCount());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    size_t index = 0;
    // S_OK is zero, so any nonzero result from Child is an error and is passed on unchanged.
    if (const HRESULT bad = Child(child, index)) return bad;
    return S_FALSE;  // the items are simple elements of this object
  }
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
    return Text(child, name, [this](bool self, size_t i) {
      return self ? items_->AccessibleWindowName() : items_->AccessibleName(i);
    });
  }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT, BSTR* value) override { return Nothing(value); }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT, BSTR* text) override { return Nothing(text); }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
    if (!role) return E_POINTER;
    VariantInit(role);
    size_t index = 0;
    if (const HRESULT bad = Child(child, index)) return bad;
    role->vt = VT_I4;
    // Child leaves index at 0 for the window itself, which is also the index of the first item, so
    // the child number has to be tested again here.
    role->lVal = child.lVal == CHILDID_SELF ? items_->AccessibleWindowRole() : items_->AccessibleRole(index);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
    if (!state) return E_POINTER;
    VariantInit(state);
    size_t index = 0;
    if (const HRESULT bad = Child(child, index)) return bad;
    long flags = STATE_SYSTEM_FOCUSABLE;
    if (!IsWindowVisible(hwnd_)) flags |= STATE_SYSTEM_INVISIBLE;
    if (child.lVal == CHILDID_SELF) {
      if (GetFocus() == hwnd_) flags |= STATE_SYSTEM_FOCUSED;
      // A window without items can be a link itself and then carries the flag. With items, each
      // link among them reports it instead.
      if (items_->AccessibleCount() == 0 && items_->AccessibleWindowRole() == ROLE_SYSTEM_LINK)
        flags |= STATE_SYSTEM_LINKED;
    } else {
      if (items_->AccessibleFocused(index)) flags |= STATE_SYSTEM_FOCUSED;
      if (items_->AccessibleRole(index) == ROLE_SYSTEM_PAGETAB) flags |= STATE_SYSTEM_SELECTABLE;
      if (items_->AccessibleSelected(index)) flags |= STATE_SYSTEM_SELECTED;
      if (items_->AccessibleRole(index) == ROLE_SYSTEM_LINK) flags |= STATE_SYSTEM_LINKED;
    }
    state->vt = VT_I4;
    state->lVal = flags;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT, BSTR* help) override { return Nothing(help); }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT, long* topic) override {
    if (topic) *topic = 0;
    return Nothing(file);
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT, BSTR* keys) override { return Nothing(keys); }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override {
    // A focused item takes precedence over the window: if index 1 has the focus the answer is
    // child 2. The window itself is named only when no item claims the focus.
    return Which(focus, [this](size_t i) { return items_->AccessibleFocused(i); }, GetFocus() == hwnd_);
  }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override {
    // The window is never reported as selected, and of several selected items only the first is
    // returned.
    return Which(selection, [this](size_t i) { return items_->AccessibleSelected(i); }, false);
  }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
    return Text(child, action, [this](bool self, size_t i) {
      // A window without items is asked for the action of index 0, so its AccessibleItems must
      // accept that index although its count is 0.
      return self ? (items_->AccessibleCount() == 0 ? items_->AccessibleAction(0) : std::wstring())
                  : items_->AccessibleAction(i);
    });
  }
  HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override {
    size_t index = 0;
    if (const HRESULT bad = Child(child, index)) return bad;
    // Only taking the focus is supported. Other selection flags are ignored beside it and refused
    // without it.
    if (!(flags & SELFLAG_TAKEFOCUS)) return DISP_E_MEMBERNOTFOUND;
    if (child.lVal == CHILDID_SELF) SetFocus(hwnd_);
    else items_->AccessibleTakeFocus(index);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height, VARIANT child) override {
    if (!left || !top || !width || !height) return E_POINTER;
    size_t index = 0;
    if (const HRESULT bad = Child(child, index)) return bad;
    RECT rc{};
    if (child.lVal == CHILDID_SELF) GetClientRect(hwnd_, &rc);
    else rc = items_->AccessibleRect(index);
    // Passing two points makes Windows treat them as one rectangle, so left stays below right in
    // mirrored windows too. With the client origin at 300,400 on the screen, an item at 10,20 to
    // 110,50 is reported as left 310, top 420, width 100, height 30.
    MapWindowPoints(hwnd_, nullptr, reinterpret_cast<POINT*>(&rc), 2);
    *left = rc.left;
    *top = rc.top;
    *width = rc.right - rc.left;
    *height = rc.bottom - rc.top;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE accNavigate(long, VARIANT, VARIANT* end) override {
    if (end) VariantInit(end);
    return Gone() ? CO_E_OBJNOTCONNECTED : DISP_E_MEMBERNOTFOUND;
  }
  HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* hit) override {
    if (!hit) return E_POINTER;
    VariantInit(hit);
    if (Gone()) return CO_E_OBJNOTCONNECTED;
    POINT pt{x, y};
    ScreenToClient(hwnd_, &pt);
    RECT client{};
    GetClientRect(hwnd_, &client);
    if (!PtInRect(&client, pt)) return S_FALSE;
    hit->vt = VT_I4;
    hit->lVal = CHILDID_SELF;
    // The loop runs to the end on purpose of the result: where item rectangles overlap, the last
    // one containing the point wins. A point on no item leaves CHILDID_SELF.
    for (size_t i = 0; i < items_->AccessibleCount(); ++i) {
      const RECT rc = items_->AccessibleRect(i);
      if (PtInRect(&rc, pt)) hit->lVal = static_cast<long>(i + 1);
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
    size_t index = 0;
    if (const HRESULT bad = Child(child, index)) return bad;
    // With items present the window has no action of its own. Without items index is still 0 and
    // stands for the window, as in get_accDefaultAction.
    if (child.lVal == CHILDID_SELF && items_->AccessibleCount() > 0) return DISP_E_MEMBERNOTFOUND;
    items_->AccessibleDoDefault(index);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

 private:
  // Private, so the object can be neither deleted from outside nor placed on the stack; Release is
  // the one way to end it.
  ~ItemsAccessible() = default;
  // Both tests count: items_ is null once the owner has gone, and IsWindow catches a window
  // destroyed while its owner still exists.
  bool Gone() const { return !items_ || !IsWindow(hwnd_); }
  // 0 when child names this object or one of its items (index then set), else the error.
  HRESULT Child(const VARIANT& child, size_t& index) const {
    if (Gone()) return CO_E_OBJNOTCONNECTED;
    if (child.vt != VT_I4) return E_INVALIDARG;
    if (child.lVal == CHILDID_SELF) return S_OK;
    // With three items, children 1 to 3 become indexes 0 to 2, while 4 and -1 are refused. The
    // count is asked afresh each time, so a number from before the list shrank is refused as well.
    if (child.lVal < 1 || static_cast<size_t>(child.lVal) > items_->AccessibleCount()) return E_INVALIDARG;
    index = static_cast<size_t>(child.lVal - 1);
    return S_OK;
  }
  // The getter runs only after Child has succeeded, so the lambdas may use items_ unchecked. Empty
  // text becomes S_FALSE with a null string; otherwise the caller owns the returned BSTR and must
  // free it.
  template <class Get>
  HRESULT Text(const VARIANT& child, BSTR* out, Get get) const {
    if (!out) return E_POINTER;
    *out = nullptr;
    size_t index = 0;
    if (const HRESULT bad = Child(child, index)) return bad;
    const std::wstring text = get(child.lVal == CHILDID_SELF, index);
    if (text.empty()) return S_FALSE;
    *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return *out ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT Nothing(BSTR* out) const {
    if (out) *out = nullptr;
    return Gone() ? CO_E_OBJNOTCONNECTED : S_FALSE;
  }
  // Returns the first item for which the test holds, then the window if self is set, else S_FALSE
  // with an empty variant.
  template <class Is>
  HRESULT Which(VARIANT* out, Is is, bool self) const {
    if (!out) return E_POINTER;
    VariantInit(out);
    if (Gone()) return CO_E_OBJNOTCONNECTED;
    for (size_t i = 0; i < items_->AccessibleCount(); ++i) {
      if (is(i)) {
        out->vt = VT_I4;
        out->lVal = static_cast<long>(i + 1);
        return S_OK;
      }
    }
    if (self) {
      out->vt = VT_I4;
      out->lVal = CHILDID_SELF;
      return S_OK;
    }
    return S_FALSE;
  }

  HWND hwnd_;
  AccessibleItems* items_;
  // Starts at one: that first reference belongs to the AccessibleObject that created this.
  std::atomic<ULONG> references_{1};
};

using LresultFromObjectFn = LRESULT(WINAPI*)(REFIID riid, WPARAM wParam, LPUNKNOWN object);

// Loaded when first asked: the program needs it only while a client of assistive
// technology is there.
LresultFromObjectFn LresultFromObjectFunction() {
  // Initialised once, even with several threads calling. A failed load is remembered too and not
  // tried again, and the library is never freed, so the pointer stays valid.
  static const LresultFromObjectFn function = [] {
    const HMODULE oleacc = LoadLibraryExW(L"oleacc.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    return oleacc ? reinterpret_cast<LresultFromObjectFn>(
                        reinterpret_cast<void*>(GetProcAddress(oleacc, "LresultFromObject")))
                  : nullptr;
  }();
  return function;
}

}  // namespace

AccessibleObject::~AccessibleObject() {
  if (!object_) return;
  // Cutting off comes first, because Release may delete the object. If a client still holds a
  // reference, the object lives on without its items.
  static_cast<ItemsAccessible*>(object_)->CutOff();
  object_->Release();
}

IAccessible* AccessibleObject::Get(HWND hwnd) {
  // The window handle is taken from the first call only; later calls return the same object
  // whatever handle they pass. After the first call the count is 2, one for the owner and one for
  // the caller.
  if (!object_) object_ = new ItemsAccessible(hwnd, items_);
  object_->AddRef();
  return object_;
}

LRESULT AccessibleObject::AnswerGetObject(HWND hwnd, WPARAM wParam, LPARAM lParam) {
  // Object identifiers are negative 32-bit numbers. The cast drops the upper half of a 64-bit
  // lParam, which need not be sign-extended.
  if (static_cast<long>(lParam) != OBJID_CLIENT) return 0;
  const LresultFromObjectFn toLresult = LresultFromObjectFunction();
  if (!toLresult) return 0;
  IAccessible* object = Get(hwnd);
  const LRESULT result = toLresult(IID_IAccessible, wParam, object);
  // Gives back the reference that Get added, whether or not toLresult succeeded. The owner's
  // reference keeps the object for the next request.
  object->Release();
  return result;
}

}  // namespace ui
