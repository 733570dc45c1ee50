/*
 * Builds the tools area as two overlapping layers, a link menu and a page control with one
 * sub-page per table row, and switches between them. The constructor creates the controls and
 * wires their handlers; a click on a link selects the sub-page whose index the link table gives,
 * and the back icon of a sub-page returns to the menu. Which layer is on show is read from the
 * menu panel's visibility, so no separate flag has to be kept in step.
 */
#include "app/tools_page.h"

#include "host/app_paths.h"
#include "app/pictures.h"
#include "app/tools_menu.h"
#include "ui/dpi.h"
#include "ui/focus_rules.h"

namespace app {

// A row's position is its page index: kToolsLinks refers to it in subPage and the constructor
// fetches page 7 by it, so moving a row means changing those numbers too.
const ToolsSubPage kToolsSubPages[12] = {
    {L"TabSheet5", L"Ei.cfg-Vorlage bearbeiten", L"Image2", 3, 0},
    {L"TabSheet8", L"Ei.cfg aus \"Sources\"", L"Image3", 3, 0},
    {L"TabSheet6", L"ESD/UUPs-konvertieren", L"Image4", 3, 0},
    {L"TabSheet9", L"WIM erfassen", L"Image6", 2, 3},
    {L"Setup", L"Setup", L"Image7", 0, 0},
    {L"tabCPUCheck", L"CPU-Check", L"Image8", 3, 0},
    {L"TabSheet13", L"Update reparieren", L"Image9", 0, 0},
    {L"TabSheet15", L"VHD erstellen", L"Image11", 3, 0},
    {L"TabSheet10", L"Easy-Dism", L"Image12", 1, 0},
    {L"TabSheet7", L"Treiber-Backup", L"Image5", 0, 0},
    {L"tabInstallMedia", L"Installationsmedium anpassen", L"Image13", 3, 0},
    {L"tabUsbStick", L"Installations-Stick schreiben", L"Image14", 3, 0},
};

namespace {

constexpr int kDeclaredSubPage = 4;  // "Setup"
constexpr COLORREF kPageColour = RGB(255, 255, 255);

}  // namespace

ToolsPage::ToolsPage(host::PageHost& host, ui::ControlRegistry& controls, ui::TabPage& tabSheet4) : host_(host) {
  const RECT none{0, 0, 0, 0};
  pageControl2_ = &controls.Add(std::make_unique<ui::PageControl>(L"PageControl2", tabSheet4.Handle(), none,
                                                                  ui::PageControl::Tabs::Hidden, kPageColour),
                                {.design = {3, 4, 686, 496}});
  for (const ToolsSubPage& sub : kToolsSubPages) {
    ui::TabPage& page = controls.AddPage(*pageControl2_, {sub.component, sub.caption});
    // A one-row table made anew for each sub-page, because name and position differ; the array
    // ends with the iteration, while its strings are literals and last.
    const ui::ControlRow<ToolsPage> backIcon[] = {
        {{.kind = ui::Kind::Picture, .name = sub.backIcon, .x = sub.iconX, .y = sub.iconY, .w = 47, .h = 48,
          .flags = ui::kHandCursor, .picture = DrawBackIcon},
         &ToolsPage::Image2Click},
    };
    ui::BuildControls<ToolsPage>(controls, page, *this, backIcon);
    auto& back = controls.Get<ui::Picture>(sub.backIcon);
    back.SetAccessibleName(L"Zurück zum Tools-Menü");
    backIcons_.push_back(&back);
  }
  pageControl2_->Page(7).onShow = [this] { TabSheet15Show(); };
  pageControl2_->SetActivePageIndex(kDeclaredSubPage);

  menuPanel_ = &controls.Add(std::make_unique<ui::Panel>(L"pnlToolsMenu", tabSheet4.Handle(), none, kPageColour),
                             {.align = ui::Align::Client});
  htLabel_ = &controls.Add(std::make_unique<ui::LinkList>(L"HtLabel1", menuPanel_->Handle(), none),
                           {.align = ui::Align::Client});
  htLabel_->onUrlClick = [this](const std::wstring& href) { HtLabel1UrlClick(href); };
  htLabel_->SetText(L"HtLabel1");
  // The menu lies above the sub-pages and hides them while it is shown.
  SetWindowPos(menuPanel_->Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  // Sets the either-or state that ShowMenu keeps from here on.
  pageControl2_->SetVisible(!menuPanel_->Visible());
  tabSheet4.Relayout();
}

void ToolsPage::actToolsExecute() {
  // The text is built piece by piece, each time from what the label holds.
  const std::vector<std::wstring> pieces = ToolsMenuPieces();
  htLabel_->SetText(pieces.front());
  for (size_t i = 1; i < pieces.size(); ++i) htLabel_->SetText(htLabel_->Text() + pieces[i]);
  const UINT dpi = ui::DpiOf(htLabel_->Handle());
  SetWindowPos(htLabel_->Handle(), nullptr, 0, 0, ui::Scale(578, dpi), ui::Scale(200, dpi),
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  menuPanel_->Relayout();  // the label fills the panel again
  ShowMenu(true);
  host_.ShowPage(host::MainPage::Tools);
  if (onEntered) onEntered();
}

// With href "VHD" the entry at position 7 matches, so page 7 becomes active and openedLink_
// becomes 7. An href that matches no key leaves both as they were, and the sub-page selected
// before comes into view.
void ToolsPage::HtLabel1UrlClick(const std::wstring& href) {
  for (size_t i = 0; i < kToolsLinks.size(); ++i) {
    const ToolsLink& link = kToolsLinks[i];
    if (href == link.key) {
      host_.ShowPage(host::MainPage::Tools);
      pageControl2_->SetActivePageIndex(link.subPage);
      openedLink_ = i;
    }
  }
  ShowMenu(false);
  if (onEntered) onEntered();
}

void ToolsPage::Image2Click() { ShowMenu(true); }

bool ToolsPage::SubPageShown() const { return !menuPanel_->Visible(); }

// The layer to be shown becomes visible before the other is hidden, because a hidden window cannot
// take the focus that has to move over.
void ToolsPage::ShowMenu(bool menu) {
  if (menu) {
    menuPanel_->SetVisible(true);
    if (ui::HoldsFocus(pageControl2_->Handle())) htLabel_->FocusLink(openedLink_);
    pageControl2_->SetVisible(false);
    return;
  }
  pageControl2_->SetVisible(true);
  const int sub = pageControl2_->ActivePageIndex();
  // An active index outside backIcons_ leads to a null focus target instead of a read past the
  // vector.
  const bool known = sub >= 0 && static_cast<size_t>(sub) < backIcons_.size();
  ui::HideKeepingFocus(menuPanel_->Handle(), known ? backIcons_[static_cast<size_t>(sub)]->Handle() : nullptr);
}

void ToolsPage::TabSheet4Enter() {
  if (onEntered) onEntered();
}

}  // namespace app
