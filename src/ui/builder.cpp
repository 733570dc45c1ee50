/*
 * Turns table rows into live controls and keeps them findable by name. CreateControl scales a row
 * to the parent's resolution, makes the matching window and hands it to the registry with its
 * unscaled design, where Keep names it, sets its font and takes ownership. Pages put off with
 * Defer wait in a queue that is worked off piece by piece, or all at once when Find misses a name.
 * ApplyTabOrder then rearranges the z-order, which Windows also uses as Tab order, and LabelFor
 * must come after it because it relies on the fields' final places.
 */
#include "ui/builder.h"

#include "ui/reading_order.h"

#include <algorithm>
#include <stdexcept>

#include "platform/text_lines.h"
#include "ui/dpi.h"

namespace ui {
namespace {

std::vector<std::wstring> SplitItems(const wchar_t* items) {
  return items ? platform::SplitLines(items) : std::vector<std::wstring>{};
}

// kDefaultColour marks a colour the row leaves open; it is replaced here and must not reach a
// control.
COLORREF Or(COLORREF value, COLORREF fallback) { return value == kDefaultColour ? fallback : value; }

}  // namespace

// A miss builds everything still pending, so a misspelt name costs all the deferred pages before
// it yields null. Use FindBuilt where building would be unwelcome.
Control* ControlRegistry::Find(std::wstring_view name) {
  if (Control* built = FindBuilt(name)) return built;
  if (pending_.empty()) return nullptr;
  BuildPending();  // it may be on a page not built yet
  return FindBuilt(name);
}

Control* ControlRegistry::FindBuilt(std::wstring_view name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second;
}

void ControlRegistry::Defer(std::function<void()> build) { pending_.push_back(std::move(build)); }

bool ControlRegistry::BuildNextPending() {
  if (pending_.empty()) return false;
  // Moved out of the queue first, since pop_front destroys the element while the function still
  // has to run.
  const std::function<void()> build = std::move(pending_.front());
  pending_.pop_front();  // before it runs: what it looks up must not start it again
  build();
  if (onBuilt) onBuilt();
  return true;
}

void ControlRegistry::BuildPending() {
  // Pieces that defer further pieces are covered too, as the loop ends only with an empty queue.
  // If a running piece looks up an unknown name, the remaining ones run nested inside it.
  while (BuildNextPending()) {
  }
}

// In order of name, not of creation, and including the tab pages, which the registry knows but
// does not own.
std::vector<Control*> ControlRegistry::All() const {
  std::vector<Control*> all;
  for (const auto& [name, control] : byName_) all.push_back(control);
  return all;
}

void ControlRegistry::Register(Control& control) {
  // Settings and tests address controls by name: a name given twice is a mistake in a table.
  if (!byName_.emplace(control.Name(), &control).second)
    throw std::logic_error("control name used twice: " + std::string(control.Name().begin(), control.Name().end()));
}

void ControlRegistry::MissingControl(std::wstring_view name) {
  throw std::logic_error("no control of that kind named " + std::string(name.begin(), name.end()));
}

void ControlRegistry::Keep(std::unique_ptr<Control> control, const Placement& placement) {
  // Comes first because it throws on a duplicate name: the control is then destroyed with the
  // argument, and the map keeps pointing at the earlier one.
  Register(*control);
  control->align = placement.align;
  // One positive dimension is enough to count as a design. An entirely empty one is not stored, as
  // such a control gets its size elsewhere.
  if (placement.design.w > 0 || placement.design.h > 0) control->SetDesign(placement.design);
  if (placement.font) {
    // The spec holds for every resolution and is stored with the control; the font handle made
    // from it fits only the present DPI.
    control->SetFontSpec(*placement.font);
    control->ApplyFont(GetFont(*placement.font, DpiOf(control->Handle())));
  }
  // Moving the pointer does not move the control, so the address in byName_ and references handed
  // out earlier stay valid.
  owned_.push_back(std::move(control));
}

TabPage& ControlRegistry::AddPage(PageControl& pages, const PageSpec& page) {
  TabPage& added = pages.AddPage(page.name, page.caption);
  // Only the name is registered: the page control owns the page, and putting it into owned_ as
  // well would delete it twice.
  Register(added);
  return added;
}

Control& CreateControl(ControlRegistry& registry, const ControlSpec& s, CustomWindow& page) {
  CustomWindow* parent = &page;
  if (s.parent) {
    // The parent must be registered or pending by now, so its row has to stand before those of its
    // children. The cast also gives null for a control that cannot hold others, and both cases
    // throw.
    parent = dynamic_cast<CustomWindow*>(registry.Find(s.parent));
    if (!parent) throw std::logic_error("parent control missing");
  }
  HWND host = parent->Handle();
  const UINT dpi = DpiOf(host);
  // The right and bottom edges are scaled as positions, not as scaled sizes added up. A control
  // with x 10 and w 15 ends at Scale(25), exactly where a neighbour with x 25 begins, so rounding
  // leaves no gap or overlap.
  const RECT px{Scale(s.x, dpi), Scale(s.y, dpi), Scale(s.x + s.w, dpi), Scale(s.y + s.h, dpi)};
  HFONT font = GetFont(s.font, dpi);
  const COLORREF background = Or(s.background, parent->Background());
  const std::wstring name = s.name;
  std::unique_ptr<Control> made;

  switch (s.kind) {
    case Kind::Label: {
      auto label = std::make_unique<Label>(name, host, px, s.text, (s.flags & kWordWrap) != 0);
      label->SetFont(font);  // measured in its font
      label->SetTextColour(Or(s.colour, RGB(0, 0, 0)));
      // A width of 0 takes precedence over kWordWrap. Both calls measure the text, which is why
      // the font is set beforehand; a label with a width and no wrapping keeps the size of its
      // row.
      if (s.w == 0) label->FitToText();
      else if (s.flags & kWordWrap) label->GrowToWrappedText();
      made = std::move(label);
      break;
    }
    case Kind::Button: {
      auto button = std::make_unique<Button>(name, host, px, s.text);
      if (s.flags & kShield) button->SetShield(true);
      if (s.flags & kMultiLine)
        SetWindowLongPtrW(button->Handle(), GWL_STYLE, GetWindowLongPtrW(button->Handle(), GWL_STYLE) | BS_MULTILINE);
      made = std::move(button);
      break;
    }
    case Kind::Edit:
      made = std::make_unique<Edit>(name, host, px, s.text);
      break;
    case Kind::Memo:
      made = std::make_unique<Memo>(name, host, px);
      break;
    case Kind::RadioButton:
      made = std::make_unique<RadioButton>(name, host, px, s.text);
      break;
    case Kind::CheckBox:
      made = std::make_unique<CheckBox>(name, host, px, s.text);
      break;
    case Kind::RadioGroup: {
      auto group = std::make_unique<RadioGroup>(name, host, px, s.text, background);
      group->SetItems(SplitItems(s.items), font);
      made = std::move(group);
      break;
    }
    case Kind::ComboBox: {
      auto combo = std::make_unique<ComboBox>(name, host, px, (s.flags & kListOnly) == 0);
      combo->SetItems(SplitItems(s.items));
      combo->SetText(s.text);
      made = std::move(combo);
      break;
    }
    case Kind::DriveList: {
      // Stays empty without an item height, and the row's textOffset and background are then
      // unused. The fallback colour here is the system's window colour, not the parent's
      // background as elsewhere.
      std::optional<DriveList::Look> look;
      if (s.itemHeight > 0)
        look = DriveList::Look{Or(s.background, GetSysColor(COLOR_WINDOW)), s.itemHeight, s.textOffset};
      made = std::make_unique<DriveList>(name, host, px, s.drives, look);
      break;
    }
    case Kind::FileEdit:
    case Kind::FolderEdit: {
      // kNewFileAllowed matters for file edits only; a folder edit ignores it.
      const auto mode = s.kind == Kind::FolderEdit         ? PickerEdit::Mode::Folder
                        : (s.flags & kNewFileAllowed) != 0 ? PickerEdit::Mode::OpenOrNewFile
                                                           : PickerEdit::Mode::OpenFile;
      auto picker = std::make_unique<PickerEdit>(name, host, px, mode, s.dialogTitle, s.filter);
      picker->SetText(s.text);
      made = std::move(picker);
      break;
    }
    case Kind::GroupBox:
      made = std::make_unique<GroupBox>(name, host, px, s.text, background);
      break;
    case Kind::Panel:
      made = std::make_unique<Panel>(name, host, px, background);
      break;
    case Kind::Picture: {
      auto picture = std::make_unique<Picture>(name, host, px, s.picture, background);
      picture->SetHandCursor((s.flags & kHandCursor) != 0);
      made = std::move(picture);
      break;
    }
    case Kind::LinkLabel:
      made = std::make_unique<LinkLabel>(name, host, px, s.text, Or(s.colour, RGB(0, 0, 238)), background);
      break;
    case Kind::ProgressBar:
      made = std::make_unique<ProgressBar>(name, host, px);
      break;
    case Kind::LogView:
      made = std::make_unique<LogView>(name, host, px);
      break;
    case Kind::RichEdit:
      made = std::make_unique<RichEdit>(name, host, px);
      break;
    case Kind::ListView:
      made = std::make_unique<ListView>(name, host, px, s.columns);
      break;
  }
  if (s.flags & kReadOnly) SendMessageW(made->Handle(), EM_SETREADONLY, TRUE, 0);
  // The unscaled numbers of the row are kept, so a later change of resolution starts from them and
  // rounding errors do not add up.
  Placement placement{.design = {s.x, s.y, s.w, s.h}};
  // The measured size is converted back to 96 DPI: at 144 DPI a label of 150 by 30 pixels is
  // stored as 100 by 20.
  if (s.kind == Kind::Label) {  // a label's design is the size its text took
    const SIZE size = made->ClientSize();
    placement.design.w = MulDiv(size.cx, static_cast<int>(kDesignDpi), static_cast<int>(dpi));
    placement.design.h = MulDiv(size.cy, static_cast<int>(kDesignDpi), static_cast<int>(dpi));
  }
  // For these three kinds the font stays unset, and Keep then leaves the control's font alone.
  if (s.kind != Kind::Panel && s.kind != Kind::Picture && s.kind != Kind::ProgressBar) placement.font = s.font;
  return registry.Add(std::move(made), placement);
}

// Inserts the label behind the window that precedes the field. From the order A, field, label it
// makes A, label, field; if the field is first, the label goes to the top. Both must have the same
// parent.
void LabelFor(Control& label, Control& field) {
  const HWND before = GetWindow(field.Handle(), GW_HWNDPREV);
  if (before == label.Handle()) return;
  SetWindowPos(label.Handle(), before ? before : HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void ApplyTabOrder(ControlRegistry& registry, std::span<const ControlSpec* const> specs) {
  // Among the siblings of each window, the tab stops and the containers that hold some, in
  // reading order: those of the table, and those placed there before by design (the menu
  // beside the "Hilfe" link of the table). Labels and plain pictures keep their places.
  auto takesPart = [](HWND hwnd) {
    // Containers take part because the Tab key goes through their children at the container's own
    // place among its siblings.
    return (GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_TABSTOP) != 0 ||
           (GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) != 0;
  };
  std::map<HWND, std::vector<std::pair<HWND, Box>>> byParent;
  for (const ControlSpec* s : specs) {
    Control* control = registry.Find(s->name);
    if (!control) continue;
    const HWND hwnd = control->Handle();
    if (takesPart(hwnd)) byParent[GetParent(hwnd)].push_back({hwnd, Box{s->x, s->y, s->w, s->h}});
  }
  for (auto& [parent, siblings] : byParent) {
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
      const Control* other = Control::FromHandle(child);
      const bool listed = std::any_of(siblings.begin(), siblings.end(), [child](const auto& s) { return s.first == child; });
      // FindBuilt limits this to controls of this registry without building pending pages, which
      // could add windows in the middle of the walk over the siblings.
      if (listed || !other || !registry.FindBuilt(other->Name()) || !takesPart(child)) continue;
      const DesignRect& d = other->Design();
      // A sibling without a stored design has no position to sort by and is left out.
      if (d.w > 0 || d.h > 0) siblings.push_back({child, Box{d.x, d.y, d.w, d.h}});
    }
  }
  for (const auto& [parent, siblings] : byParent) {
    std::vector<Box> boxes;
    for (const auto& sibling : siblings) boxes.push_back(sibling.second);
    HWND after = HWND_TOP;
    // The indexes refer to boxes, which runs parallel to siblings. For siblings C, A, B and the
    // order 1, 2, 0, A goes to the top, B behind A and C behind B. Windows that take no part end
    // up behind them all.
    for (const size_t i : ReadingOrder(boxes)) {
      SetWindowPos(siblings[i].first, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
      after = siblings[i].first;
    }
  }
}

}  // namespace ui
