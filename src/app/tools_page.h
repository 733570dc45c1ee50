#pragma once
// The Tools page: a list of twelve links, each opening one tool sub-page, and a back icon on
// every sub-page that returns to the list.
#include <string>
#include <vector>

#include "host/page_host.h"
#include "ui/builder.h"

namespace app {

struct ToolsSubPage {
  const wchar_t* component;
  const wchar_t* caption;
  const wchar_t* backIcon;
  int iconX, iconY;
};
extern const ToolsSubPage kToolsSubPages[12];

class ToolsPage {
 public:
  ToolsPage(host::PageHost& host, ui::ControlRegistry& controls, ui::TabPage& tabSheet4);

  void actToolsExecute();
  void HtLabel1UrlClick(const std::wstring& href);
  void Image2Click();
  // Whether a sub-page is on show rather than the menu.
  bool SubPageShown() const;
  void TabSheet4Enter();
  void TabSheet15Show() {}
  // Runs when the page is entered, its menu is shown or a sub-page is chosen from it (the
  // ei.cfg template is read again then).
  ui::Handler onEntered;

  ui::PageControl& PageControl2() { return *pageControl2_; }
  ui::Panel& pnlToolsMenu() { return *menuPanel_; }
  ui::LinkList& HtLabel1() { return *htLabel_; }

 private:
  host::PageHost& host_;
  ui::PageControl* pageControl2_ = nullptr;
  ui::Panel* menuPanel_ = nullptr;
  ui::LinkList* htLabel_ = nullptr;
  std::vector<ui::Control*> backIcons_;  // one per sub-page, in page order
  size_t openedLink_ = 0;                // the link of the sub-page on show; it has the focus back
  // Shows the menu or the sub-pages; the other is hidden, so the Tab key never reaches it.
  // A focus on what is hidden goes to the link that opened the sub-page, or to the
  // sub-page's back picture, the first of its controls.
  void ShowMenu(bool menu);
};

}  // namespace app
