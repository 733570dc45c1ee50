#pragma once
// Pages declare their controls as tables; the builder creates them, scaled by the window's
// resolution, registers them by name and binds their click handlers.
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ui/category_buttons.h"
#include "ui/containers.h"
#include "ui/controls.h"
#include "ui/fonts.h"
#include "ui/link_list.h"
#include "ui/log_view.h"
#include "ui/page_control.h"

namespace ui {

enum class Kind {
  Label,
  Button,
  Edit,
  Memo,
  RadioButton,
  CheckBox,
  RadioGroup,
  ComboBox,      // editable
  DriveList,     // drive kinds in `drives`
  FileEdit,      // open dialog with `dialogTitle` and `filter`
  FolderEdit,    // folder browser
  GroupBox,
  Panel,
  Picture,       // drawn by `picture`
  LinkLabel,
  ProgressBar,
  RichEdit,
  LogView,       // lines of a log; takes millions
  ListView,      // read-only table with the `columns`
};

enum Flags : unsigned {
  kShield = 1u << 0,      // button with the administrator shield
  kWordWrap = 1u << 1,    // label of fixed size whose text wraps
  kHandCursor = 1u << 2,  // picture with the hand cursor
  kReadOnly = 1u << 3,
  kNewFileAllowed = 1u << 4,  // file edit whose browse dialog also takes a name not there yet
  kListOnly = 1u << 5,        // combo box whose value is chosen from its list, never typed
  kMultiLine = 1u << 6,       // button whose caption wraps onto several lines
};

struct ControlSpec {
  Kind kind = Kind::Label;
  const wchar_t* name = L"";
  const wchar_t* parent = nullptr;  // nullptr: the page itself
  int x = 0, y = 0, w = 0, h = 0;   // 96-DPI pixels; a label without width fits its text
  const wchar_t* text = L"";
  FontSpec font = kPageFont;
  unsigned flags = 0;
  COLORREF colour = kDefaultColour;      // text or link colour
  COLORREF background = kDefaultColour;  // containers, pictures, link labels
  const wchar_t* items = nullptr;        // radio group and combo box items, separated by '\n'
  const wchar_t* dialogTitle = L"";
  const wchar_t* filter = L"";
  unsigned drives = 0;
  Painter picture = nullptr;
  int itemHeight = 0;  // drive list drawn by itself: item height, text offset, `background`
  int textOffset = 0;
  std::span<const ListColumn> columns = {};
};

template <class Page>
struct ControlRow {
  ControlSpec control;
  void (Page::*onClick)() = nullptr;
};

// Where a control sits and which font it writes with, given once when it is registered,
// applied then and again for every other resolution.
struct Placement {
  DesignRect design;             // 96-DPI pixels in the parent; empty: sized by its alignment or its owner
  Align align = Align::None;
  std::optional<FontSpec> font;  // none: the control has no font of its own
};

// One page of a page control.
struct PageSpec {
  const wchar_t* name;
  const wchar_t* caption;
};

// Owns every control of a window and finds them by name. Every control comes in through
// Add (the pages of page controls through AddPage), so none can miss its place or font.
class ControlRegistry {
 public:
  template <class T>
  T& Add(std::unique_ptr<T> control, const Placement& placement) {
    T& ref = *control;
    Keep(std::move(control), placement);
    return ref;
  }
  // Adds a page to the page control (which owns it) and registers it by name.
  TabPage& AddPage(PageControl& pages, const PageSpec& page);

  // Controls of pages nobody sees at start are built later: when a page is about to show,
  // when a name is asked for that is not there yet, or a piece at a time while the program
  // is idle. onBuilt runs after each piece.
  void Defer(std::function<void()> build);
  bool BuildNextPending();  // false when nothing was pending
  void BuildPending();
  bool Pending() const { return !pending_.empty(); }
  Handler onBuilt;

  Control* Find(std::wstring_view name);
  // Only among the controls built so far; builds nothing.
  Control* FindBuilt(std::wstring_view name) const;
  // The control of that name and kind; pages look their controls up once, after building them.
  template <class T>
  T& Get(std::wstring_view name) {
    auto* control = dynamic_cast<T*>(Find(name));
    if (!control) MissingControl(name);
    return *control;
  }
  std::vector<Control*> All() const;

 private:
  void Keep(std::unique_ptr<Control> control, const Placement& placement);
  void Register(Control& control);
  [[noreturn]] static void MissingControl(std::wstring_view name);
  std::vector<std::unique_ptr<Control>> owned_;
  std::map<std::wstring, Control*, std::less<>> byName_;
  std::deque<std::function<void()>> pending_;
};

// Creates one control below the page, or below the window its row names as parent.
Control& CreateControl(ControlRegistry& registry, const ControlSpec& row, CustomWindow& page);
// Screen readers name a field that has no text of its own (an edit, a list) by the label
// right before it in z-order. The Tab order moves the fields among themselves; this puts
// the label back directly before its field. The Tab order stays as it is.
void LabelFor(Control& label, Control& field);
// Orders the created controls for the Tab key as they are read: by rows from the top, left
// to right within a row (among the siblings of each window).
void ApplyTabOrder(ControlRegistry& registry, std::span<const ControlSpec* const> specs);

template <class Page>
void BuildControls(ControlRegistry& registry, CustomWindow& pageWindow, Page& page,
                   std::span<const ControlRow<Page>> rows) {
  std::vector<const ControlSpec*> specs;
  for (const ControlRow<Page>& row : rows) {
    Control& made = CreateControl(registry, row.control, pageWindow);
    if (row.onClick) {
      auto handler = row.onClick;
      made.onClick = [&page, handler] { (page.*handler)(); };
      // A picture or link that does something is reached with Tab and pressed with a key.
      if (auto* clickable = dynamic_cast<ClickableWindow*>(&made)) clickable->EnableKeyboard();
    }
    specs.push_back(&row.control);
  }
  ApplyTabOrder(registry, specs);
}

}  // namespace ui
