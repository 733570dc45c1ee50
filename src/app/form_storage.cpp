/*
 * Moves the window placement and the properties listed in kStoredProperties between the form and
 * the settings document. Saving takes both in one pass, while restoring is split: StoredPlacement
 * needs no window, so the form's constructor can ask for the rectangle before creating one.
 * RestoreStoredProperties runs again as further controls are built, and the caller's `applied` set
 * carries over which components have had their turn. Nothing here writes the settings file; the
 * form flushes it afterwards.
 */
#include "app/form_storage.h"

#include "app/main_form.h"
#include "app/placement.h"
#include "app/stored_properties.h"

namespace app {
namespace {

// With MONITOR_DEFAULTTONULL a point in a gap between monitors yields null instead of the nearest
// monitor.
bool OnMonitor(int x, int y) { return MonitorFromPoint(POINT{x, y}, MONITOR_DEFAULTTONULL) != nullptr; }

int ScreenPixelsPerInch() { return static_cast<int>(GetDpiForSystem()); }

// The control's class decides what is read: where it does not fit the stored kind, the cast gives
// null and nothing is written.
void SaveProperty(TForm1& form, const StoredProperty& p, platform::SettingsDocument& values) {
  ui::Control* control = form.Controls().FindBuilt(p.component);  // one never built keeps its stored value
  if (!control) return;
  const std::wstring path = StoredValuePath(p);
  switch (p.kind) {
    case PropertyKind::Text:
      values.WriteString(path, control->Text());
      break;
    case PropertyKind::Integer:
      if (auto* group = dynamic_cast<ui::RadioGroup*>(control)) values.WriteInteger(path, group->ItemIndex());
      break;
    case PropertyKind::Boolean:
      if (auto* radio = dynamic_cast<ui::RadioButton*>(control)) values.WriteBoolean(path, radio->Checked());
      if (auto* box = dynamic_cast<ui::CheckBox*>(control)) values.WriteBoolean(path, box->Checked());
      if (auto* menu = dynamic_cast<ui::SplitView*>(control)) values.WriteBoolean(path, menu->Opened());
      break;
  }
}

void RestoreProperty(ui::Control* control, const StoredProperty& p, const platform::SettingsDocument& values) {
  const std::wstring path = StoredValuePath(p);
  // Without a stored value the control keeps the state it was built with.
  if (!values.ValueExists(path)) return;
  switch (p.kind) {
    case PropertyKind::Text:
      control->SetText(values.ReadString(path, control->Text()));
      break;
    case PropertyKind::Integer:
      if (auto* group = dynamic_cast<ui::RadioGroup*>(control))
        group->SetItemIndex(values.ReadInteger(path, group->ItemIndex()));
      break;
    case PropertyKind::Boolean:
      if (auto* radio = dynamic_cast<ui::RadioButton*>(control))
        radio->SetChecked(values.ReadBoolean(path, radio->Checked()));
      if (auto* box = dynamic_cast<ui::CheckBox*>(control)) box->SetChecked(values.ReadBoolean(path, box->Checked()));
      if (auto* menu = dynamic_cast<ui::SplitView*>(control)) menu->SetOpened(values.ReadBoolean(path, menu->Opened()));
      break;
  }
}

}  // namespace

std::optional<RECT> StoredPlacement(const platform::SettingsDocument& values) {
  const auto norm = ParsePos(values.ReadString(FormValuePath(L"NormPos"), L""));
  if (!norm) return std::nullopt;
  const PlacementRect rect{(*norm)[0], (*norm)[1], (*norm)[2], (*norm)[3]};
  if (!PlacementUsable(rect)) return std::nullopt;  // the corners below are computed only for sane numbers
  const int storedPpi = values.ReadInteger(FormValuePath(L"PixelsPerInch"), 0);
  // Right and bottom lie just outside the rectangle, so the last pixel is tested: a window ending
  // at right = 1920 fills a 1920-pixel-wide monitor up to column 1919.
  if (!PlacementApplies(storedPpi, ScreenPixelsPerInch(), rect, OnMonitor(rect.left, rect.top),
                        OnMonitor(rect.right - 1, rect.bottom - 1)))
    return std::nullopt;
  // Stored as the window placement gives it: relative to the monitor's work area.
  RECT screen{rect.left, rect.top, rect.right, rect.bottom};
  MONITORINFO monitor{sizeof(monitor)};
  // With a 40-pixel taskbar at the top, rcWork.top - rcMonitor.top is 40, so a stored top of 100
  // becomes 140 on screen. Without this shift the window would creep by that amount at each start.
  if (GetMonitorInfoW(MonitorFromRect(&screen, MONITOR_DEFAULTTOPRIMARY), &monitor))
    OffsetRect(&screen, monitor.rcWork.left - monitor.rcMonitor.left, monitor.rcWork.top - monitor.rcMonitor.top);
  return screen;
}

void SaveFormState(TForm1& form, platform::SettingsDocument& values) {
  // Needs a live window. rcNormalPosition holds the restored rectangle even while the window is
  // maximized or minimized.
  WINDOWPLACEMENT wp{sizeof(wp)};
  GetWindowPlacement(form.Handle(), &wp);
  values.WriteInteger(FormValuePath(L"FormVersion"), 0);
  values.WriteInteger(FormValuePath(L"Flags"), static_cast<int>(wp.flags));
  values.WriteInteger(FormValuePath(L"PixelsPerInch"), ScreenPixelsPerInch());
  values.WriteString(FormValuePath(L"MinMaxPos"),
                     FormatPos(wp.ptMinPosition.x, wp.ptMinPosition.y, wp.ptMaxPosition.x, wp.ptMaxPosition.y));
  values.WriteString(FormValuePath(L"NormPos"), FormatPos(wp.rcNormalPosition.left, wp.rcNormalPosition.top,
                                                          wp.rcNormalPosition.right, wp.rcNormalPosition.bottom));
  for (const StoredProperty& p : kStoredProperties) SaveProperty(form, p, values);
}

void RestoreStoredProperties(TForm1& form, const platform::SettingsDocument& values, std::set<std::wstring>& applied) {
  for (const StoredProperty& p : kStoredProperties) {
    ui::Control* control = form.Controls().FindBuilt(p.component);
    // The null test must come first: inserting a component not built yet would mark it as done,
    // and its value would never be restored. Components already in the set are skipped, so a later
    // call does not overwrite what the user has changed since.
    if (!control || !applied.insert(p.component).second) continue;
    RestoreProperty(control, p, values);
  }
}

}  // namespace app
