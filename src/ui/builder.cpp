#include "ui/builder.h"

#include <algorithm>
#include <stdexcept>

#include "platform/text_lines.h"
#include "ui/dpi.h"

namespace ui {
namespace {

std::vector<std::wstring> SplitItems(const wchar_t* items) { return items ? platform::SplitLines(items) : std::vector<std::wstring>{}; }

COLORREF Or(COLORREF value, COLORREF fallback) { return value == kDefaultColour ? fallback : value; }

}  // namespace

Control* ControlRegistry::Find(std::wstring_view name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second;
}

std::vector<Control*> ControlRegistry::All() const {
  std::vector<Control*> all;
  for (const auto& [name, control] : byName_) all.push_back(control);
  return all;
}

Control& CreateControl(ControlRegistry& registry, const ControlSpec& s, CustomWindow& page) {
  CustomWindow* parent = &page;
  if (s.parent) {
    parent = dynamic_cast<CustomWindow*>(registry.Find(s.parent));
    if (!parent) throw std::logic_error("parent control missing");
  }
  HWND host = parent->Handle();
  const UINT dpi = DpiOf(host);
  const RECT px{Scale(s.x, dpi), Scale(s.y, dpi), Scale(s.x + s.w, dpi), Scale(s.y + s.h, dpi)};
  HFONT font = GetFont(s.font, dpi);
  const COLORREF background = Or(s.background, parent->Background());
  const std::wstring name = s.name;
  Control* made = nullptr;

  switch (s.kind) {
    case Kind::Label: {
      auto& label = registry.Add(std::make_unique<Label>(name, host, px, s.text, (s.flags & kWordWrap) != 0));
      label.SetFont(font);
      label.SetTextColour(Or(s.colour, RGB(0, 0, 0)));
      if (s.w == 0) label.FitToText();
      else if (s.flags & kWordWrap) label.GrowToWrappedText();
      made = &label;
      break;
    }
    case Kind::Button: {
      auto& button = registry.Add(std::make_unique<Button>(name, host, px, s.text));
      button.SetFont(font);
      if (s.flags & kShield) button.SetShield(true);
      made = &button;
      break;
    }
    case Kind::Edit: {
      auto& edit = registry.Add(std::make_unique<Edit>(name, host, px, s.text));
      edit.SetFont(font);
      if (s.flags & kReadOnly) SendMessageW(edit.Handle(), EM_SETREADONLY, TRUE, 0);
      made = &edit;
      break;
    }
    case Kind::Memo: {
      auto& memo = registry.Add(std::make_unique<Memo>(name, host, px));
      memo.SetFont(font);
      if (s.flags & kReadOnly) SendMessageW(memo.Handle(), EM_SETREADONLY, TRUE, 0);
      made = &memo;
      break;
    }
    case Kind::RadioButton: {
      auto& radio = registry.Add(std::make_unique<RadioButton>(name, host, px, s.text));
      radio.SetFont(font);
      made = &radio;
      break;
    }
    case Kind::RadioGroup: {
      auto& group = registry.Add(std::make_unique<RadioGroup>(name, host, px, s.text, background));
      group.SetItems(SplitItems(s.items), font);
      made = &group;
      break;
    }
    case Kind::ComboBox: {
      auto& combo = registry.Add(std::make_unique<ComboBox>(name, host, px, true));
      combo.SetFont(font);
      combo.SetItems(SplitItems(s.items));
      combo.SetText(s.text);
      made = &combo;
      break;
    }
    case Kind::DriveList: {
      auto& drives = registry.Add(std::make_unique<DriveList>(name, host, px, s.drives));
      drives.SetFont(font);
      made = &drives;
      break;
    }
    case Kind::FileEdit:
    case Kind::FolderEdit: {
      const auto mode = s.kind == Kind::FileEdit ? PickerEdit::Mode::OpenFile : PickerEdit::Mode::Folder;
      auto& picker = registry.Add(std::make_unique<PickerEdit>(name, host, px, mode, s.dialogTitle, s.filter));
      picker.SetPickerFont(font);
      picker.SetText(s.text);
      made = &picker;
      break;
    }
    case Kind::GroupBox: {
      auto& group = registry.Add(std::make_unique<GroupBox>(name, host, px, s.text, background));
      group.SetCaptionFont(font);
      made = &group;
      break;
    }
    case Kind::Panel:
      made = &registry.Add(std::make_unique<Panel>(name, host, px, background));
      break;
    case Kind::Picture: {
      auto& picture = registry.Add(std::make_unique<Picture>(name, host, px, s.picture, background));
      picture.SetHandCursor((s.flags & kHandCursor) != 0);
      made = &picture;
      break;
    }
    case Kind::LinkLabel: {
      auto& link = registry.Add(
          std::make_unique<LinkLabel>(name, host, px, s.text, Or(s.colour, RGB(0, 0, 238)), background));
      link.SetLinkFont(font);
      made = &link;
      break;
    }
    case Kind::ProgressBar:
      made = &registry.Add(std::make_unique<ProgressBar>(name, host, px));
      break;
    case Kind::LogView: {
      auto& log = registry.Add(std::make_unique<LogView>(name, host, px));
      log.SetLogFont(font);
      made = &log;
      break;
    }
    case Kind::RichEdit: {
      auto& rich = registry.Add(std::make_unique<RichEdit>(name, host, px));
      rich.SetFont(font);
      made = &rich;
      break;
    }
  }
  DesignRect design{s.x, s.y, s.w, s.h};
  if (s.kind == Kind::Label) {
    const SIZE size = made->ClientSize();
    design.w = MulDiv(size.cx, static_cast<int>(kDesignDpi), static_cast<int>(dpi));
    design.h = MulDiv(size.cy, static_cast<int>(kDesignDpi), static_cast<int>(dpi));
  }
  made->SetDesign(design);
  if (s.kind != Kind::Panel && s.kind != Kind::Picture && s.kind != Kind::ProgressBar) made->SetFontSpec(s.font);
  return *made;
}

void ApplyTabOrder(ControlRegistry& registry, std::span<const ControlSpec* const> specs) {
  std::vector<const ControlSpec*> ordered;
  for (const ControlSpec* s : specs)
    if (s->tabOrder >= 0) ordered.push_back(s);
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const ControlSpec* a, const ControlSpec* b) { return a->tabOrder < b->tabOrder; });
  std::map<HWND, HWND> previousInParent;  // Tab order runs among siblings
  for (const ControlSpec* s : ordered) {
    Control* control = registry.Find(s->name);
    if (!control) continue;
    auto [it, first] = previousInParent.try_emplace(GetParent(control->Handle()), HWND_TOP);
    SetWindowPos(control->Handle(), it->second, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    it->second = control->Handle();
  }
}

}  // namespace ui
