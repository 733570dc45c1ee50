#pragma once
// Page controls: pages stacked in one area, one shown at a time. Without tabs a page is
// shown only through the active page index; with button tabs the user can switch too.
#include <memory>
#include <string>
#include <vector>

#include "ui/window.h"

namespace ui {

class TabPage : public CustomWindow {
 public:
  TabPage(std::wstring name, HWND parent, const RECT& px, std::wstring caption, COLORREF background);
  const std::wstring& Caption() const { return caption_; }
  Handler onShow;  // the page has come into view
  // Runs onShow, then that of the shown page of every page control on this page.
  void NotifyShown();
  // Where the keyboard focus goes when the page is shown in place of one that held it: the
  // control that had it when this page was hidden, if it can take it again, else the page's
  // first tab stop.
  HWND FocusOnShow() const;
  void KeepFocusOnHide();

 private:
  std::wstring caption_;
  HWND focusOnHide_ = nullptr;
};

class PageControl : public CustomWindow {
 public:
  enum class Tabs { Hidden, Buttons };
  PageControl(std::wstring name, HWND parent, const RECT& px, Tabs tabs, COLORREF background);

  // The page object is owned by the page control.
  TabPage& AddPage(std::wstring name, std::wstring caption);
  size_t PageCount() const { return pages_.size(); }
  TabPage& Page(size_t index) { return *pages_.at(index); }
  int ActivePageIndex() const { return active_; }
  void SetActivePageIndex(int index);
  // Runs before a page is shown (to build what it holds, if that has waited).
  Handler onBeforeShow;
  // Runs after another page has been shown.
  Handler onAfterShow;
  void SetTabFont(HFONT font);
  void ApplyFont(HFONT font) override { SetTabFont(font); }
  void ApplyDpi(UINT dpi) override;
  // Pages with tabs: Ctrl+PgDn and Ctrl+PgUp anywhere on them, and the arrows on the tabs,
  // show the next or the previous page, as Windows does.
  bool TakeKey(const MSG& msg) override;

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void Layout() override;

 private:
  RECT PageArea() const;
  Tabs tabs_;
  HWND tabStrip_ = nullptr;
  std::vector<std::unique_ptr<TabPage>> pages_;
  int active_ = -1;
};

}  // namespace ui
