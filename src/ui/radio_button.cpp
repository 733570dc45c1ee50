// Radio buttons: the buttons of one parent make a group that is one tab stop and is chosen
// with the arrow keys, as in every Windows dialog.
#include <algorithm>
#include <utility>
#include <vector>

#include "ui/controls.h"

namespace ui {

// BS_RADIOBUTTON leaves the check mark to the program: a click only sends BN_CLICKED, and
// SetChecked does the rest. BS_NOTIFY makes the button also send BN_SETFOCUS, from which the
// parent learns that the focus moved.
RadioButton::RadioButton(std::wstring name, HWND parent, const RECT& px, std::wstring_view text)
    : Control(std::move(name)) {
  Attach(CreateChild(L"BUTTON", WS_VISIBLE | WS_TABSTOP | BS_RADIOBUTTON | BS_NOTIFY, 0, parent, px, text));
}

bool RadioButton::Checked() const { return SendMessageW(hwnd_, BM_GETCHECK, 0, 0) == BST_CHECKED; }

// Fires onClick only on the change from unchecked to checked, whether by mouse, arrow key or code,
// so checking a checked button again is silent. Siblings are cleared before the event, so a
// handler sees one checked button.
void RadioButton::SetChecked(bool checked) {
  const bool was = Checked();
  SendMessageW(hwnd_, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
  if (!checked || was) {
    MarkGroupTabStop();
    return;
  }
  for (HWND sibling = GetWindow(GetParent(hwnd_), GW_CHILD); sibling; sibling = GetWindow(sibling, GW_HWNDNEXT)) {
    if (sibling == hwnd_) continue;
    // The nested call has checked == false, so it returns before this loop and fires nothing.
    if (auto* other = dynamic_cast<RadioButton*>(FromHandle(sibling))) other->SetChecked(false);
  }
  MarkGroupTabStop();
  Fire(onClick);
}

void RadioButton::OnCommand(int code) {
  if (code == BN_CLICKED) SetChecked(true);
}

// Gathers sibling windows through FromHandle; the pointers are not owned. Places at (top, left)
// 10,200 then 10,40 then 30,0 sort to 10,40 then 10,200 then 30,0. Tops are compared exactly, so a
// button one pixel lower comes later.
std::vector<RadioButton*> RadioButton::Group() const {
  std::vector<RadioButton*> group;
  for (HWND sibling = GetWindow(GetParent(hwnd_), GW_CHILD); sibling; sibling = GetWindow(sibling, GW_HWNDNEXT))
    if (auto* radio = dynamic_cast<RadioButton*>(FromHandle(sibling))) group.push_back(radio);
  // In reading order: from the top, left to right.
  auto place = [](const RadioButton* radio) {
    RECT rc{};
    GetWindowRect(radio->Handle(), &rc);
    return std::pair{rc.top, rc.left};
  };
  std::stable_sort(group.begin(), group.end(), [&](auto* a, auto* b) { return place(a) < place(b); });
  return group;
}

// Leaves WS_TABSTOP on the checked button or, with none checked, on the first in reading order, so
// Tab can still enter the group.
void RadioButton::MarkGroupTabStop() const {
  const std::vector<RadioButton*> group = Group();
  const auto checked = std::find_if(group.begin(), group.end(), [](auto* radio) { return radio->Checked(); });
  const RadioButton* stop = checked != group.end() ? *checked : group.empty() ? nullptr : group.front();
  for (const RadioButton* radio : group) {
    const LONG_PTR style = GetWindowLongPtrW(radio->Handle(), GWL_STYLE);
    SetWindowLongPtrW(radio->Handle(), GWL_STYLE, radio == stop ? style | WS_TABSTOP : style & ~WS_TABSTOP);
  }
}

bool RadioButton::TakeKey(const MSG& msg) {
  if (msg.message != WM_KEYDOWN || msg.hwnd != hwnd_) return false;
  const bool forward = msg.wParam == VK_DOWN || msg.wParam == VK_RIGHT;
  if (!forward && msg.wParam != VK_UP && msg.wParam != VK_LEFT) return false;
  const std::vector<RadioButton*> group = Group();
  const auto self = std::find(group.begin(), group.end(), this);
  if (self == group.end()) return false;
  // Round the group, past buttons that cannot be chosen now.
  const size_t count = group.size(), at = static_cast<size_t>(self - group.begin());
  for (size_t step = 1; step < count; ++step) {
    // Adding count before subtracting keeps the unsigned index from going below zero: with three
    // buttons, going back from 0 gives (0 + 3 - 1) % 3 = 2.
    RadioButton* next = group[(at + (forward ? step : count - step)) % count];
    if (!next->Enabled()) continue;
    SetFocus(next->Handle());
    next->SetChecked(true);  // runs its click handler, as a click does
    return true;
  }
  // With no other enabled button the arrow is still taken, so the dialog keys cannot move the
  // focus out of the group.
  return true;
}

}  // namespace ui
