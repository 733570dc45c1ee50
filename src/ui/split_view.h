#pragma once
// The collapsible menu on the left: opened at its full width, closed to a compact width
// that still shows the icons.
#include "ui/containers.h"

namespace ui {

class SplitView : public Panel {
 public:
  SplitView(std::wstring name, HWND parent, const RECT& px, int openedWidth, int compactWidth);
  bool Opened() const { return opened_; }
  void SetOpened(bool opened);
  // Width in 96-DPI pixels for the current state.
  int DesignWidth() const { return opened_ ? openedWidth_ : compactWidth_; }
  // Width for the current state at the given resolution; the height follows the alignment.
  void ApplyWidth(UINT dpi);
  void ApplyDpi(UINT dpi) override { ApplyWidth(dpi); }

 private:
  int openedWidth_, compactWidth_;
  bool opened_ = true;
};

}  // namespace ui
