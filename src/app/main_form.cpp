#include "app/main_form.h"

#include "app/app_paths.h"
#include "app/form_storage.h"
#include "app/stored_properties.h"
#include "app/tools_page.h"
#include "exec/launcher_pages.h"
#include "imaging/tool_pages.h"
#include "sysinfo/cpu_check_page.h"
#include "imaging/vhd_page.h"
#include "imaging/wim_capture_page.h"
#include "media/ei_cfg_pages.h"
#include "media/iso_page.h"
#include "media/media_commands.h"
#include "platform/shell.h"
#include "media/source_page.h"
#include "platform/dialogs.h"
#include "platform/file_system.h"
#include "ui/dpi.h"

namespace app {

void BuildHeader(TForm1& form);
void BuildMenuLinks(TForm1& form);

namespace {

constexpr COLORREF kFormColour = RGB(0, 64, 80);
constexpr COLORREF kPageColour = RGB(255, 255, 255);
constexpr int kHeaderHeight = 71;
constexpr int kMenuOpenedWidth = 150;
constexpr int kMenuCompactWidth = 46;
constexpr ui::FontSpec kMenuFont{L"Segoe UI", 12, false, false};

// The designed place: the designed size, centred on the primary monitor's work area.
RECT DesignedWindowRect() {
  const UINT dpi = GetDpiForSystem();
  RECT rc{0, 0, ui::Scale(TForm1::kClientWidth, dpi), ui::Scale(TForm1::kClientHeight, dpi)};
  AdjustWindowRectExForDpi(&rc, WS_OVERLAPPEDWINDOW, FALSE, WS_EX_CONTROLPARENT, dpi);
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  const int w = rc.right - rc.left, h = rc.bottom - rc.top;
  const int x = work.left + std::max(0L, (work.right - work.left - w) / 2);
  const int y = work.top + std::max(0L, (work.bottom - work.top - h) / 2);
  return RECT{x, y, x + w, y + h};
}

}  // namespace

TForm1::TForm1(const std::wstring& exePath) : CustomWindow(L"Form1"), exePath_(exePath) {
  SetBackground(kFormColour);
  CreateCustom(nullptr, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, WS_EX_CONTROLPARENT, kCaption, DesignedWindowRect());
  CreateFrame();
  CreatePages();
  ui::SetFocusObserver([this](HWND focused) { OnFocus(focused); });
  FormCreate();
}

TForm1::~TForm1() {
  if (hwnd_ && IsWindow(hwnd_)) DestroyWindow(hwnd_);
  ui::SetFocusObserver(nullptr);
}

void TForm1::CreateFrame() {
  const UINT dpi = ui::DpiOf(hwnd_);
  RECT client{};
  GetClientRect(hwnd_, &client);
  statusBar_ = &controls_.Add(std::make_unique<ui::StatusBar>(L"StatusBar", hwnd_));
  statusBar_->align = ui::Align::Bottom;
  panel1_ = &controls_.Add(std::make_unique<ui::Panel>(L"Panel1", hwnd_, client, kFormColour));
  panel1_->align = ui::Align::Client;

  BuildHeader(*this);
  Get<ui::Panel>(L"Panel2").align = ui::Align::Top;

  const RECT menuRect{0, 0, ui::Scale(kMenuOpenedWidth, dpi), ui::Scale(400, dpi)};
  sv_ = &controls_.Add(std::make_unique<ui::SplitView>(L"SV", panel1_->Handle(), menuRect, kMenuOpenedWidth,
                                                       kMenuCompactWidth));
  sv_->align = ui::Align::Left;
  const RECT buttonsRect{ui::Scale(-7, dpi), ui::Scale(-20, dpi), ui::Scale(-7 + 147, dpi), ui::Scale(-20 + 351, dpi)};
  categoryButtons_ = &controls_.Add(std::make_unique<ui::CategoryButtons>(L"CategoryButtons1", sv_->Handle(), buttonsRect));
  categoryButtons_->SetCaptionFont(ui::GetFont(kMenuFont, dpi));
  categoryButtons_->SetDesign({-7, -20, 147, 351});
  categoryButtons_->SetFontSpec(kMenuFont);
  std::vector<ui::CategoryButtons::Item> items;
  for (size_t i = 0; i < std::size(kMenuActions); ++i)
    items.push_back({kMenuActions[i].caption, kMenuActions[i].icon, [this, i] { ExecuteAction(i); }});
  categoryButtons_->SetItems(std::move(items));
  BuildMenuLinks(*this);

  pageControl1_ = &controls_.Add(std::make_unique<ui::PageControl>(L"PageControl1", panel1_->Handle(), RECT{0, 0, 10, 10},
                                                                   ui::PageControl::Tabs::Hidden, kPageColour));
  pageControl1_->align = ui::Align::Client;
  Relayout();
  for (const MainPage& page : kMainPages) controls_.Register(pageControl1_->AddPage(page.component, page.caption));
}

void TForm1::CreatePages() {
  jobs_ = std::make_unique<exec::Jobs>(hwnd_, *statusBar_, controls_, pageControl1_->Page(6));
  jobs_->onIdle = [this] {
    if (closePending_) PostMessageW(hwnd_, WM_CLOSE, 0, 0);  // handled once the handler has returned
  };
  tools_ = std::make_unique<ToolsPage>(*this, pageControl1_->Page(3));
  source_ = std::make_unique<media::SourcePage>(*this, pageControl1_->Page(0));
  iso_ = std::make_unique<media::IsoPage>(*this, pageControl1_->Page(1));
  eiCfg_ = std::make_unique<media::EiCfgPages>(*this);
  wimCapture_ = std::make_unique<imaging::WimCapturePage>(*this);
  toolPages_ = std::make_unique<imaging::ToolPages>(*this);
  vhd_ = std::make_unique<imaging::VhdPage>(*this);
  launchers_ = std::make_unique<exec::LauncherPages>(*this);
  cpuCheck_ = std::make_unique<sysinfo::CpuCheckPage>(*this);
}

void TForm1::FormCreate() {
  appDir_ = AppDirFromExePath(exePath_);
  settings_.SetFileName(appDir_ + kSettingsFile);
  if (ContainsBlank(appDir_) || ContainsCommandCharacter(appDir_)) {
    ShowError(ContainsBlank(appDir_) ? kBlankPathMessage : kCommandCharacterPathMessage);
    PostQuitMessage(0);  // the program ends once the message loop takes this
  }
  for (const wchar_t* folder : kWorkingFolders) {
    const std::wstring path = appDir_ + folder;
    if (!platform::DirectoryExists(path)) platform::CreateFolder(path);
  }
  switch (settings_.Values().ReadInteger(FormValuePath(L"RadioButton_Checked"), 1)) {
    case 1: Get<ui::RadioButton>(L"RadioButton1").SetChecked(true); break;
    case 2: Get<ui::RadioButton>(L"RadioButton2").SetChecked(true); break;
    case 3: Get<ui::RadioButton>(L"RadioButton3").SetChecked(true); break;
    default: break;
  }
  pageControl1_->SetActivePageIndex(0);
}

void TForm1::Show() {
  if (!shownOnce_) {
    shownOnce_ = true;
    RestoreFormState(*this, settings_.Values());
    ui::Fire([this] { FormShow(); });
  }
  ShowWindow(hwnd_, SW_SHOW);
  UpdateWindow(hwnd_);
}

void TForm1::FormShow() {
  auto fillIfEmpty = [this](const wchar_t* name, const std::wstring& text) {
    ui::Control& control = Get<ui::Control>(name);
    if (control.Text().empty()) control.SetText(text);
  };
  fillIfEmpty(L"edtTargetDirFiles", appDir_ + L"Files");
  fillIfEmpty(L"edtTargetDirISO", appDir_ + L"ISO");
  fillIfEmpty(L"edtWIMFile", appDir_ + L"WIM\\Captured.wim");
}

void TForm1::FormClose() {
  platform::SettingsDocument& values = settings_.Values();
  const std::wstring path = FormValuePath(L"RadioButton_Checked");
  if (Get<ui::RadioButton>(L"RadioButton1").Checked()) values.WriteInteger(path, 1);
  if (Get<ui::RadioButton>(L"RadioButton2").Checked()) values.WriteInteger(path, 2);
  if (Get<ui::RadioButton>(L"RadioButton3").Checked()) values.WriteInteger(path, 3);
}

bool TForm1::ShellCopy(const std::wstring& source, const std::wstring& target) {
  ProcessMessages();
  if (platform::ShellCopyFiles(hwnd_, source, target) == 0) return true;
  statusBar_->SetText(media::kCopyAborted);
  return false;
}

void TForm1::ShowError(const std::wstring& text) {
  platform::Dialogs().Message(hwnd_, text, platform::MsgKind::Error, platform::MsgButtons::Ok);
}

std::wstring TForm1::InstallationFilesFolder() { return source_->InstallationFilesFolder(); }
bool TForm1::FolderSourceSelected() { return Get<ui::RadioButton>(L"RadioButton3").Checked(); }

void TForm1::imgMenuClick() { sv_->SetOpened(!sv_->Opened()); }

void TForm1::ExecuteAction(size_t index) {
  const MenuAction& action = kMenuActions[index];
  if (std::wstring_view(action.action) == L"actTools") {
    tools_->actToolsExecute();
    return;
  }
  pageControl1_->SetActivePageIndex(action.pageIndex);
}

void TForm1::Layout() {
  if (statusBar_) SendMessageW(statusBar_->Handle(), WM_SIZE, 0, 0);  // the status bar sizes itself
  AlignChildren();
}

void TForm1::SaveFormState() {
  app::SaveFormState(*this, settings_.Values());
  formStateSaved_ = true;
}

void TForm1::OnFocus(HWND focused) {
  const bool inTools = IsChild(pageControl1_->Page(3).Handle(), focused) != FALSE;
  const bool entered = inTools && !focusInTools_;
  focusInTools_ = inTools;
  if (entered) ui::Fire([this] { tools_->TabSheet4Enter(); });
}

LRESULT TForm1::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CLOSE:
      if (jobs_->Waiting()) {
        // A handler waits for an outside program: the window goes away now, the program
        // ends when that handler is done.
        closePending_ = true;
        ShowWindow(hwnd_, SW_HIDE);
        return 0;
      }
      ui::Fire([this] {
        SaveFormState();
        FormClose();
      });
      DestroyWindow(hwnd_);
      return 0;
    case WM_DESTROY:
      if (!formStateSaved_) SaveFormState();
      settings_.Flush();
      PostQuitMessage(0);
      return 0;
    case WM_DPICHANGED: {
      // Moved to a monitor with another resolution: every control is placed and sized
      // from its design again, with fonts made for the new resolution.
      const UINT dpi = HIWORD(wParam);
      for (ui::Control* control : controls_.All()) control->ApplyDpi(dpi);
      sv_->ApplyWidth(dpi);
      const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
      SetWindowPos(hwnd_, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                   suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
      Relayout();
      return 0;
    }
    default:
      break;
  }
  return CustomWindow::HandleMessage(msg, wParam, lParam);
}

}  // namespace app
