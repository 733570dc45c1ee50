// Names, roles and states for assistive technology, from the windows the program draws
// itself. The object is asked for as a screen reader asks: WM_GETOBJECT, and the system's
// ObjectFromLresult; where Wine's oleacc cannot hand it over, the window's own object (the
// one WM_GETOBJECT hands out) is taken directly. The test says which way it went.
#include <windows.h>

#include <oleacc.h>

#include <cstdio>
#include <string>

#include "app/tools_menu.h"
#include "app/tools_page.h"
#include "platform/utf8.h"
#include "window/form_fixture.h"

namespace {

using testing_support::FormTest;
using testing_support::Pump;

using ObjectFromLresultFn = HRESULT(WINAPI*)(LRESULT, REFIID, WPARAM, void**);

// The object a client gets for the window's client area, with how it got it.
template <class Window>
IAccessible* ObjectOf(Window& window, const char*& way) {
  // A positive answer is a reference that ObjectFromLresult turns into an interface pointer; zero
  // means no object and a negative value an error, so both take the fallback. The tests release
  // the object whichever way it came.
  const LRESULT answer = SendMessageW(window.Handle(), WM_GETOBJECT, 0, static_cast<LPARAM>(OBJID_CLIENT));
  if (answer > 0) {
    // The library stays loaded, because the object handed out may be a proxy whose code lives in
    // it.
    const HMODULE oleacc = LoadLibraryW(L"oleacc.dll");
    const auto fromLresult = oleacc ? reinterpret_cast<ObjectFromLresultFn>(reinterpret_cast<void*>(
                                          GetProcAddress(oleacc, "ObjectFromLresult")))
                                    : nullptr;
    IAccessible* object = nullptr;
    if (fromLresult && SUCCEEDED(fromLresult(answer, IID_IAccessible, 0, reinterpret_cast<void**>(&object))) &&
        object) {
      way = "WM_GETOBJECT and ObjectFromLresult";
      return object;
    }
  }
  way = answer > 0 ? "the window's own object (oleacc could not hand it over)"
                   : "the window's own object (WM_GETOBJECT gave nothing)";
  return window.Accessible();
}

// Builds the child id the IAccessible methods expect: CHILDID_SELF, which is 0, means the object
// itself, and its simple elements count from 1.
VARIANT Child(long id) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = id;
  return v;
}

// The caller owns the BSTR, so it is freed once its text is copied. A failed call and a missing
// name both give an empty string.
std::wstring Name(IAccessible* object, long id) {
  BSTR name = nullptr;
  if (object->get_accName(Child(id), &name) != S_OK || !name) return L"";
  std::wstring text(name, SysStringLen(name));
  SysFreeString(name);
  return text;
}

// Role and state getters have the same signature, so one helper serves both through a member
// pointer. A failed call or an answer that is not VT_I4 gives -1. That value has every bit set, so
// in a state it shows up in the checks for flags that must be absent.
long Number(HRESULT (STDMETHODCALLTYPE IAccessible::*get)(VARIANT, VARIANT*), IAccessible* object, long id) {
  VARIANT out;
  VariantInit(&out);
  if ((object->*get)(Child(id), &out) != S_OK || out.vt != VT_I4) return -1;
  return out.lVal;
}

class AccessibilityTest : public FormTest {
 protected:
  // The form has to be on show, not just created: the tests ask for visible windows and for the
  // keyboard focus.
  void SetUp() override {
    FormTest::SetUp();
    MakeForm();
    ShowForm();
  }
};

TEST_F(AccessibilityTest, TheCategoryMenuNamesItsPagesAndItsDefaultActionSwitchesThem) {
  ui::CategoryButtons& menu = Get<ui::CategoryButtons>(L"CategoryButtons1");
  const char* way = "";
  IAccessible* object = ObjectOf(menu, way);
  std::printf("category menu: %s\n", way);
  ASSERT_NE(object, nullptr);
  long count = 0;
  ASSERT_EQ(object->get_accChildCount(&count), S_OK);
  ASSERT_EQ(count, 8);
  const wchar_t* const captions[] = {L"Vorbereitungen", L"ISO-Datei", L"USB-Stick", L"Updates",
                                     L"Downloads",      L"Setup-Medium", L"Tools", L"Log"};
  EXPECT_EQ(Number(&IAccessible::get_accRole, object, CHILDID_SELF), ROLE_SYSTEM_PAGETABLIST);
  // Child ids start at 1 and the captions at 0, so id 3 belongs to captions[2], "USB-Stick".
  for (long i = 1; i <= count; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Name(object, i), captions[i - 1]);
    EXPECT_EQ(Number(&IAccessible::get_accRole, object, i), ROLE_SYSTEM_PAGETAB);
    const long state = Number(&IAccessible::get_accState, object, i);
    EXPECT_TRUE(state & STATE_SYSTEM_FOCUSABLE);
    EXPECT_EQ((state & STATE_SYSTEM_SELECTED) != 0, i == 1) << "the page on show is selected";
    EXPECT_FALSE(state & STATE_SYSTEM_FOCUSED) << "the menu does not have the focus yet";
    long left = 0, top = 0, width = 0, height = 0;
    ASSERT_EQ(object->accLocation(&left, &top, &width, &height, Child(i)), S_OK);
    RECT rc = menu.ItemRect(static_cast<size_t>(i - 1));
    // accLocation answers in screen coordinates, so the item's rectangle is mapped from the menu's
    // client area to the screen first. The RECT is passed as two points, its top left and bottom
    // right corners.
    MapWindowPoints(menu.Handle(), nullptr, reinterpret_cast<POINT*>(&rc), 2);
    EXPECT_EQ(left, rc.left);
    EXPECT_EQ(top, rc.top);
    EXPECT_EQ(height, rc.bottom - rc.top);
  }
  // The default action of "USB-Stick" shows its page, and the selection follows.
  ASSERT_EQ(object->accDoDefaultAction(Child(3)), S_OK);
  // Messages the action has posted are handled here, before the page and the selection are
  // checked.
  Pump();
  EXPECT_EQ(form_->PageControl1().ActivePageIndex(), static_cast<int>(host::MainPage::Usb));
  EXPECT_TRUE(Number(&IAccessible::get_accState, object, 3) & STATE_SYSTEM_SELECTED);
  EXPECT_FALSE(Number(&IAccessible::get_accState, object, 1) & STATE_SYSTEM_SELECTED);
  // With the focus, the focused item says so.
  ASSERT_EQ(object->accSelect(SELFLAG_TAKEFOCUS, Child(5)), S_OK);
  Pump();
  EXPECT_EQ(GetFocus(), menu.Handle());
  EXPECT_TRUE(Number(&IAccessible::get_accState, object, 5) & STATE_SYSTEM_FOCUSED);
  VARIANT focus;
  VariantInit(&focus);
  ASSERT_EQ(object->get_accFocus(&focus), S_OK);
  EXPECT_EQ(focus.lVal, 5);
  EXPECT_EQ(object->get_accChildCount(&count), S_OK);
  // The menu has eight items, so id 9 is out of range and the role getter must not deliver a
  // number.
  EXPECT_EQ(Number(&IAccessible::get_accRole, object, 9), -1) << "no ninth item";
  object->Release();
}

TEST_F(AccessibilityTest, TheToolsListNamesItsLinksAndTheBackPictureIsAButton) {
  // The list must be on show before its links are read, since the loop below expects none of them
  // to be invisible.
  Get<ui::CategoryButtons>(L"CategoryButtons1").Press(6);
  Pump();
  app::ToolsPage& tools = form_->Tools();
  const char* way = "";
  IAccessible* list = ObjectOf(tools.HtLabel1(), way);
  std::printf("Tools list: %s\n", way);
  ASSERT_NE(list, nullptr);
  long count = 0;
  ASSERT_EQ(list->get_accChildCount(&count), S_OK);
  // The loop uses the child id less one as an index into kToolsLinks, so the two counts must agree
  // before it starts.
  ASSERT_EQ(static_cast<size_t>(count), app::kToolsLinks.size());
  for (long i = 1; i <= count; ++i) {
    EXPECT_EQ(Name(list, i), app::kToolsLinks[static_cast<size_t>(i - 1)].text);
    EXPECT_EQ(Number(&IAccessible::get_accRole, list, i), ROLE_SYSTEM_LINK);
    const long state = Number(&IAccessible::get_accState, list, i);
    EXPECT_TRUE(state & STATE_SYSTEM_LINKED);
    EXPECT_FALSE(state & (STATE_SYSTEM_SELECTED | STATE_SYSTEM_INVISIBLE));
  }
  // The default action of "CPU-Check (für Windows 10)" opens its sub-page.
  size_t cpu = 0;
  while (std::wstring(app::kToolsLinks[cpu].text) != L"CPU-Check (für Windows 10)") ++cpu;
  // cpu is an index from 0 and the child id counts from 1, hence the added one.
  ASSERT_EQ(list->accDoDefaultAction(Child(static_cast<long>(cpu) + 1)), S_OK);
  Pump();
  EXPECT_TRUE(IsWindowVisible(Get<ui::Control>(L"tabCPUCheck").Handle()));
  // The object fetched before the page change is asked again: it has to report the window's
  // present state, not the one it had when it was handed out.
  EXPECT_TRUE(Number(&IAccessible::get_accState, list, 1) & STATE_SYSTEM_INVISIBLE) << "the list is hidden now";

  IAccessible* back = ObjectOf(Get<ui::Picture>(L"Image8"), way);
  ASSERT_NE(back, nullptr);
  // The picture is asked about itself with CHILDID_SELF, as it stands for one button and not for a
  // list of items.
  EXPECT_EQ(Name(back, CHILDID_SELF), L"Zurück zum Tools-Menü");
  EXPECT_EQ(Number(&IAccessible::get_accRole, back, CHILDID_SELF), ROLE_SYSTEM_PUSHBUTTON);
  ASSERT_EQ(back->accDoDefaultAction(Child(CHILDID_SELF)), S_OK);
  Pump();
  EXPECT_TRUE(IsWindowVisible(tools.pnlToolsMenu().Handle())) << "the picture's action is its click";
  back->Release();
  list->Release();

  // A link label is a link named by its text.
  IAccessible* help = ObjectOf(Get<ui::LinkLabel>(L"JvLinkLabel6"), way);
  ASSERT_NE(help, nullptr);
  EXPECT_EQ(Name(help, CHILDID_SELF), L"Hilfe");
  EXPECT_EQ(Number(&IAccessible::get_accRole, help, CHILDID_SELF), ROLE_SYSTEM_LINK);
  help->Release();
}

}  // namespace

namespace {

// The buffer holds 255 characters and the final zero; a longer text is cut. A window without text
// gives an empty string.
std::wstring WindowText(HWND hwnd) {
  wchar_t text[256] = {};
  GetWindowTextW(hwnd, text, static_cast<int>(std::size(text)));
  return text;
}

TEST_F(AccessibilityTest, TheStickPageNamesEveryControl) {
  form_->OpenToolsLink(L"USBStick");
  Pump();
  const char* way = "";
  IAccessible* back = ObjectOf(Get<ui::Picture>(L"Image14"), way);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(Name(back, CHILDID_SELF), L"Zurück zum Tools-Menü");
  EXPECT_EQ(Number(&IAccessible::get_accRole, back, CHILDID_SELF), ROLE_SYSTEM_PUSHBUTTON);
  back->Release();

  // Buttons, boxes and radio buttons are named by their own text.
  const struct {
    const wchar_t* control;
    const wchar_t* text;
  } own[] = {
      {L"btnRefreshDisks", L"Aktualisieren"},
      {L"chkImageFile", L"Stattdessen in Image-Datei schreiben:"},
      {L"rdMBR", L"MBR (BIOS und UEFI)"},
      {L"rdGPT", L"GPT (nur UEFI)"},
      {L"chkVerify", L"Nach dem Schreiben prüfen"},
      {L"btnWriteStick", L"Stick schreiben"},
      {L"btnUsbStickPage", L"Installations-Stick schreiben…"},
  };
  // The window text is compared because standard controls of these kinds take their accessible
  // name from it.
  for (const auto& c : own) EXPECT_EQ(WindowText(Get<ui::Control>(c.control).Handle()), c.text);
  // A field without text of its own is named by the label right before it in z-order,
  // which is where screen readers look for it.
  const struct {
    const wchar_t* field;
    // rdMBR stands in both tables: its own text names the choice, and the label before it names
    // the group it opens.
    const wchar_t* label;
  } labelled[] = {
      {L"edtStickFolder", L"Installationsordner:"},
      {L"cbUsbDisk", L"USB-Datenträger:"},
      {L"rdMBR", L"Partitionsschema:"},
      {L"edtVolumeLabel", L"Datenträgername:"},
  };
  for (const auto& c : labelled) {
    // GW_HWNDPREV gives the sibling just above in z-order. Putting another control between a label
    // and its field would break the naming, even if the page looked the same. With no sibling
    // above, the class name stays empty and the comparison fails.
    const HWND before = GetWindow(Get<ui::Control>(c.field).Handle(), GW_HWNDPREV);
    wchar_t cls[32] = {};
    GetClassNameW(before, cls, 32);
    // Window class names do not depend on case, so the comparison ignores it.
    EXPECT_EQ(_wcsicmp(cls, L"Static"), 0) << "a label before " << platform::ToUtf8(c.field);
    EXPECT_EQ(WindowText(before), c.label);
  }
}

}  // namespace
