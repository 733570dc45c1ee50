#pragma once
// Pages declare their controls as tables; the builder creates them, scaled by the window's
// resolution, registers them by name and binds their click handlers.
#include <map>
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
};

enum Flags : unsigned {
  kShield = 1u << 0,      // button with the administrator shield
  kWordWrap = 1u << 1,    // label of fixed size whose text wraps
  kHandCursor = 1u << 2,  // picture with the hand cursor
  kReadOnly = 1u << 3,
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
  int tabOrder = -1;
};

template <class Page>
struct ControlRow {
  ControlSpec control;
  void (Page::*onClick)() = nullptr;
};

// Owns every control of a window and finds them by name.
class ControlRegistry {
 public:
  template <class T>
  T& Add(std::unique_ptr<T> control) {
    T& ref = *control;
    byName_[control->Name()] = control.get();
    owned_.push_back(std::move(control));
    return ref;
  }
  // For controls owned elsewhere (pages of a page control).
  void Register(Control& control) { byName_[control.Name()] = &control; }
  Control* Find(std::wstring_view name) const;
  template <class T>
  T& Get(std::wstring_view name) const {
    auto* control = dynamic_cast<T*>(Find(name));
    if (!control) throw std::logic_error("control missing or of another kind");
    return *control;
  }
  std::vector<Control*> All() const;

 private:
  std::vector<std::unique_ptr<Control>> owned_;
  std::map<std::wstring, Control*, std::less<>> byName_;
};

// Creates one control below the page, or below the window its row names as parent.
Control& CreateControl(ControlRegistry& registry, const ControlSpec& row, CustomWindow& page);
// Orders the created controls for the Tab key by their tab-order numbers.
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
    }
    specs.push_back(&row.control);
  }
  ApplyTabOrder(registry, specs);
}

}  // namespace ui
