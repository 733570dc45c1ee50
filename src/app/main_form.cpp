#include "app/main_form.h"

#include "host/app_paths.h"
#include "app/form_storage.h"
#include "app/settings_reports.h"
#include "app/stored_properties.h"
#include "app/tools_page.h"
#include "exec/launcher_pages.h"
#include "exec/launchers.h"
#include "imaging/tool_pages.h"
#include "sysinfo/cpu_check_page.h"
#include "sysinfo/cpu_info_form.h"
#include "imaging/vhd_page.h"
#include "imaging/wim_capture_page.h"
#include "media/ei_cfg_pages.h"
#include "media/install_media_page.h"
#include "media/usb_stick_page.h"
#include "media/iso_page.h"
#include "media/media_commands.h"
#include "platform/shell.h"
#include "media/source_page.h"
#include "platform/dialogs.h"
#include "platform/error_report.h"
#include "platform/file_system.h"
#include "ui/dpi.h"
#include "ui/focus_rules.h"

namespace app {

void BuildHeader(TForm1& form);
void BuildMenuLinks(TForm1& form);

namespace {

constexpr COLORREF kFormColour = RGB(0, 64, 80);
constexpr UINT kBuildPendingMessage = WM_APP + 20;
constexpr const wchar_t* kClosingAfterJob = L"Das Programm wird nach dem Ende des Vorgangs beendet.";
constexpr COLORREF kPageColour = RGB(255, 255, 255);
constexpr int kHeaderHeight = 71;
constexpr int kStatusHeight = 19;
constexpr StoredProperty kMenuOpenedProperty{L"SV", L"Opened", PropertyKind::Boolean};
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

TForm1::TForm1(const std::wstring& exePath, Appearance appearance) : CustomWindow(L"Form1"), exePath_(exePath) {
  SetBackground(kFormColour);
  appDir_ = host::AppDirFromExePath(exePath_);
  settings_.SetFileName(appDir_ + host::kSettingsFile);
  // At its stored place from the start, so it never moves after it is shown.
  CreateCustom(nullptr, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, WS_EX_CONTROLPARENT, kCaption,
               StoredPlacement(settings_.Values()).value_or(DesignedWindowRect()));
  CheckProgramFolder();
  if (appearance == Appearance::WhileBuilding) {
    ShowWindow(hwnd_, SW_SHOW);
    UpdateWindow(hwnd_);  // the outline, until the frame covers it
  }
  CreateFrame();
  CreatePages();
  FormCreate();
  panel1_->SetVisible(true);
  // On screen since the start, it was activated before it had anything to focus.
  if (GetActiveWindow() == hwnd_ && (!GetFocus() || GetFocus() == hwnd_)) FocusShownContent();
}

TForm1::~TForm1() {
  ui::SetOutermostHandlerReturned(nullptr);
  if (hwnd_ && IsWindow(hwnd_)) DestroyWindow(hwnd_);
}

void TForm1::CreateFrame() {
  const RECT none{0, 0, 0, 0};  // every control is placed from its design when it is added
  statusBar_ = &controls_.Add(std::make_unique<ui::StatusBar>(L"StatusBar", hwnd_), {.align = ui::Align::Bottom});
  panel1_ =
      &controls_.Add(std::make_unique<ui::Panel>(L"Panel1", hwnd_, none, kFormColour), {.align = ui::Align::Client});
  panel1_->SetVisible(false);  // its controls are made out of sight and shown together

  BuildHeader(*this);
  Get<ui::Picture>(L"imgMenu").SetAccessibleName(L"Menü ein- oder ausklappen");
  Get<ui::Panel>(L"Panel2").align = ui::Align::Top;

  sv_ = &controls_.Add(
      std::make_unique<ui::SplitView>(L"SV", panel1_->Handle(), none, kMenuOpenedWidth, kMenuCompactWidth),
      {.design = {0, 0, kMenuOpenedWidth, 400}, .align = ui::Align::Left});
  categoryButtons_ = &controls_.Add(std::make_unique<ui::CategoryButtons>(L"CategoryButtons1", sv_->Handle(), none),
                                    {.design = {-7, -20, 147, 351}, .font = kMenuFont});
  std::vector<ui::CategoryButtons::Item> items;
  for (size_t i = 0; i < std::size(kMenuActions); ++i)
    items.push_back({kMenuActions[i].caption, kMenuActions[i].icon, [this, i] { ExecuteAction(i); }});
  categoryButtons_->SetItems(std::move(items));
  categoryButtons_->currentItem = [this] { return CurrentMenuItem(); };
  BuildMenuLinks(*this);

  pageControl1_ = &controls_.Add(std::make_unique<ui::PageControl>(L"PageControl1", panel1_->Handle(), none,
                                                                   ui::PageControl::Tabs::Hidden, kPageColour),
                                 {.align = ui::Align::Client});
  Relayout();
  for (const ui::PageSpec& page : kMainPages) controls_.AddPage(*pageControl1_, page);
}

void TForm1::CreatePages() {
  auto page = [this](host::MainPage which) -> ui::TabPage& { return pageControl1_->Page(static_cast<size_t>(which)); };
  jobs_ = std::make_unique<exec::Jobs>(hwnd_, *statusBar_, controls_, page(host::MainPage::Log), appDir_);
  jobs_->onIdle = [this] { CloseIfHeld(); };
  ui::SetOutermostHandlerReturned([this] { CloseIfHeld(); });
  source_ = std::make_unique<media::SourcePage>(*this, controls_, page(host::MainPage::Prepare));
  // What the first page does not show is built later (when shown, asked for, or while idle):
  // the window appears sooner. The Tools page first: the pages after it build on its sub-pages.
  controls_.Defer([this, page] {
    tools_ = std::make_unique<ToolsPage>(*this, controls_, page(host::MainPage::Tools));
    tools_->PageControl2().onBeforeShow = [this] { controls_.BuildPending(); };
    tools_->onEntered = [this] {
      controls_.BuildPending();
      eiCfg_->LoadTemplate();
    };
  });
  controls_.Defer(
      [this, page] { iso_ = std::make_unique<media::IsoPage>(*this, controls_, page(host::MainPage::Iso)); });
  controls_.Defer([this] { eiCfg_ = std::make_unique<media::EiCfgPages>(*this, controls_); });
  controls_.Defer([this] { wimCapture_ = std::make_unique<imaging::WimCapturePage>(*this, controls_); });
  controls_.Defer([this] { toolPages_ = std::make_unique<imaging::ToolPages>(*this, controls_); });
  controls_.Defer([this] { vhd_ = std::make_unique<imaging::VhdPage>(*this, controls_); });
  controls_.Defer([this] { launchers_ = std::make_unique<exec::LauncherPages>(*this, controls_); });
  controls_.Defer([this] { cpuCheck_ = std::make_unique<sysinfo::CpuCheckPage>(*this, controls_); });
  controls_.Defer([this] { installMedia_ = std::make_unique<media::InstallMediaPage>(*this, controls_); });
  controls_.Defer([this] { usbStick_ = std::make_unique<media::UsbStickPage>(*this, controls_); });
  controls_.onBuilt = [this] {
    if (shownOnce_) TakeBackStoredValues();  // what was built after the show gets its values now
  };
  pageControl1_->onBeforeShow = [this] { controls_.BuildPending(); };
  // The menu's focus mark follows the page on show, however it came (Ctrl+Tab, a job).
  pageControl1_->onAfterShow = [this] { categoryButtons_->FollowItem(CurrentMenuItem()); };
  radioButton1_ = &Get<ui::RadioButton>(L"RadioButton1");
  radioButton2_ = &Get<ui::RadioButton>(L"RadioButton2");
  radioButton3_ = &Get<ui::RadioButton>(L"RadioButton3");
}

// The steps of creation that need no control: the refused path (its box comes before the
// window) and the working folders. Program folder and settings are taken before the window
// is made, at its stored place.
void TForm1::CheckProgramFolder() {
  if (host::ContainsBlank(appDir_) || host::ContainsCommandCharacter(appDir_)) {
    ShowError(host::ContainsBlank(appDir_) ? host::kBlankPathMessage : host::kCommandCharacterPathMessage);
    PostQuitMessage(0);  // the program ends once the message loop takes this
  }
  for (const wchar_t* folder : host::kWorkingFolders) {
    const std::wstring path = appDir_ + folder;
    if (!platform::DirectoryExists(path)) platform::CreateFolder(path);
  }
}

// Until the frame is made and shown, the window paints the outline of its header, menu,
// page area and status line.
void TForm1::Paint(HDC dc, const RECT& client) {
  CustomWindow::Paint(dc, client);
  if (panel1_ && panel1_->Visible()) return;  // the frame covers all of it
  const UINT dpi = ui::DpiOf(hwnd_);
  const bool menuOpened = settings_.Values().ReadBoolean(StoredValuePath(kMenuOpenedProperty), true);
  const int header = ui::Scale(kHeaderHeight, dpi);
  const int status = ui::Scale(kStatusHeight, dpi);
  const int menu = ui::Scale(menuOpened ? kMenuOpenedWidth : kMenuCompactWidth, dpi);
  const RECT headerRect{client.left, client.top, client.right, client.top + header};
  const RECT menuRect{client.left, headerRect.bottom, client.left + menu, client.bottom - status};
  const RECT pageRect{menuRect.right, headerRect.bottom, client.right, menuRect.bottom};
  const RECT statusRect{client.left, menuRect.bottom, client.right, client.bottom};
  FillRect(dc, &headerRect, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  FillRect(dc, &menuRect, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  FillRect(dc, &pageRect, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  FillRect(dc, &statusRect, GetSysColorBrush(COLOR_BTNFACE));
}

void TForm1::FormCreate() {
  switch (settings_.Values().ReadInteger(FormValuePath(L"RadioButton_Checked"), 1)) {
    case 1: radioButton1_->SetChecked(true); break;
    case 2: radioButton2_->SetChecked(true); break;
    case 3: radioButton3_->SetChecked(true); break;
    default: break;
  }
  ShowPage(host::MainPage::Prepare);
  const std::wstring report = SettingsStartReport(settings_);
  if (!report.empty()) statusBar_->SetText(report);
}

void TForm1::Show() {
  if (!shownOnce_) {
    shownOnce_ = true;
    RestoreStoredProperties(*this, settings_.Values(), restored_);
    ui::Fire([this] { FormShow(); });
    if (controls_.Pending()) PostMessageW(hwnd_, kBuildPendingMessage, 0, 0);
  }
  ShowWindow(hwnd_, SW_SHOW);
  UpdateWindow(hwnd_);
}

void TForm1::FormShow() {
  // Fields on pages built later are filled when they are built (TakeBackStoredValues).
  auto fillIfEmpty = [this](const wchar_t* name, const std::wstring& text) {
    ui::Control* control = controls_.FindBuilt(name);
    if (!control || !defaulted_.insert(name).second) return;
    if (control->Text().empty()) control->SetText(text);
  };
  fillIfEmpty(L"edtTargetDirFiles", appDir_ + L"Files");
  fillIfEmpty(L"edtTargetDirISO", appDir_ + L"ISO");
  fillIfEmpty(L"edtWIMFile", appDir_ + L"WIM\\Captured.wim");
  fillIfEmpty(L"edtImageFile", appDir_ + L"ISO\\WINSETUP.img");
}

void TForm1::TakeBackStoredValues() {
  RestoreStoredProperties(*this, settings_.Values(), restored_);
  ui::Fire([this] { FormShow(); });
}

void TForm1::FormClose() {
  platform::SettingsDocument& values = settings_.Values();
  const std::wstring path = FormValuePath(L"RadioButton_Checked");
  if (radioButton1_->Checked()) values.WriteInteger(path, 1);
  if (radioButton2_->Checked()) values.WriteInteger(path, 2);
  if (radioButton3_->Checked()) values.WriteInteger(path, 3);
}

bool TForm1::ShellCopy(const std::wstring& source, const std::wstring& target) {
  StopIfClosing();
  ProcessMessages();
  if (platform::ShellCopyFiles(hwnd_, source, target) == 0) return true;
  statusBar_->SetText(media::kCopyAborted);
  return false;
}

// A close asked for while a handler ran is carried out once no handler and no wait is left.
void TForm1::CloseIfHeld() {
  if (closePending_ && ui::HandlerDepth() == 0 && !jobs_->Waiting()) PostMessageW(hwnd_, WM_CLOSE, 0, 0);
}

// After a close request a handler starts no question and no program: it ends at its next
// step, and its clean-up still runs.
void TForm1::StopIfClosing() const {
  if (closePending_) throw platform::HandlerStopped{};
}

void TForm1::SetStatus(const std::wstring& text) { statusBar_->SetText(text); }
void TForm1::AppendToLog(const std::wstring& line) { jobs_->Log().Memo1().AppendLine(line); }

void TForm1::ShowError(const std::wstring& text) {
  ShowMessage(text, platform::MsgKind::Error, platform::MsgButtons::Ok);
}

platform::MsgResult TForm1::ShowMessage(const std::wstring& text, platform::MsgKind kind,
                                        platform::MsgButtons buttons) {
  StopIfClosing();
  return platform::Dialogs().Message(hwnd_, text, kind, buttons);
}

void TForm1::ShowPage(host::MainPage page) { pageControl1_->SetActivePageIndex(static_cast<int>(page)); }

void TForm1::ShowCpuInfo() {
  if (cpuInfo_) cpuInfo_->ShowModal();
}

bool TForm1::RunnerFree() {
  if (jobs_->JvCreateProcess1().GetState() == platform::ConsoleProcess::State::Ready) return true;
  ShowError(platform::kSecondStartRefused);
  return false;
}

void TForm1::OpenToolsLink(const std::wstring& key) { Tools().HtLabel1UrlClick(key); }

host::RunResult TForm1::RunWithOutput(const host::OutputRun& run) {
  StopIfClosing();
  const DWORD code =
      jobs_->RunWithOutput(run.commandLine, run.folder, run.environment, run.growthFolder, run.expectedBytes);
  return host::RunResult{code, jobs_->LastRunCancelled()};
}

host::RunResult TForm1::RunElevatedWithOutput(const std::wstring& file, const std::wstring& parameters) {
  StopIfClosing();
  const DWORD code = jobs_->RunElevatedWithOutput(file, parameters);
  return host::RunResult{code, jobs_->LastRunCancelled()};
}

void TForm1::RunAndWait(const std::wstring& commandLine, const std::wstring& folder, bool wait) {
  StopIfClosing();
  jobs_->RunAndWait(commandLine, folder, wait);
}

bool TForm1::LaunchProgram(const std::wstring& file, const std::wstring& folder, const std::wstring& parameters) {
  StopIfClosing();
  return jobs_->LaunchProgram(file, folder, parameters);
}

void TForm1::ProcessMessages() { jobs_->ProcessPendingMessages(); }
void TForm1::WaitUntil(const std::function<bool()>& done) {
  jobs_->WaitWhile([&done] { return !done(); }, false);
}

std::wstring TForm1::InstallationFilesFolder() { return source_->InstallationFilesFolder(); }
bool TForm1::FolderSourceSelected() { return radioButton3_->Checked(); }

void TForm1::imgMenuClick() { sv_->SetOpened(!sv_->Opened()); }

void TForm1::JvLinkLabel6Click() {
  // Where no program opens .html files (a bare Wine, for one), the user learns why.
  const std::wstring help = appDir_ + exec::kHelpFile;
  if (const int error = platform::ShellOpen({nullptr, L"open", help, L"", L"", SW_SHOW}); error != 0)
    ShowError(exec::HelpNotOpenedMessage(help, error));
}

void TForm1::ExecuteAction(size_t index) {
  const MenuAction& action = kMenuActions[index];
  if (std::wstring_view(action.action) == L"actTools") {
    Tools().actToolsExecute();
    return;
  }
  ShowPage(action.page);
}

void TForm1::Layout() {
  if (statusBar_) SendMessageW(statusBar_->Handle(), WM_SIZE, 0, 0);  // the status bar sizes itself
  AlignChildren();
}

void TForm1::SaveFormState() {
  // Pages still waiting are built first, so their values are written as always; not while
  // the window is being destroyed, when no control can be made any more.
  if (IsWindowVisible(hwnd_)) controls_.BuildPending();
  app::SaveFormState(*this, settings_.Values());
  formStateSaved_ = true;
}

int TForm1::CurrentMenuItem() const {
  if (!pageControl1_) return -1;
  for (size_t i = 0; i < std::size(kMenuActions); ++i)
    if (static_cast<int>(kMenuActions[i].page) == pageControl1_->ActivePageIndex()) return static_cast<int>(i);
  return -1;
}

namespace {
// Whether the window takes typed text, so that Backspace belongs to it.
bool IsTextField(HWND hwnd) {
  wchar_t name[64] = {};
  if (!hwnd || !GetClassNameW(hwnd, name, static_cast<int>(std::size(name)))) return false;
  return _wcsicmp(name, L"Edit") == 0 || _wcsnicmp(name, L"RichEdit", 8) == 0;
}
}  // namespace

bool TForm1::OnWindowKey(const MSG& msg) {
  const bool control = GetKeyState(VK_CONTROL) < 0;
  if (msg.message == WM_KEYDOWN && msg.wParam == VK_TAB && control) {
    const int count = static_cast<int>(std::size(kMenuActions));
    const int current = std::max(CurrentMenuItem(), 0);
    const int next = (current + (GetKeyState(VK_SHIFT) < 0 ? count - 1 : 1)) % count;
    categoryButtons_->Press(static_cast<size_t>(next));
    return true;
  }
  const bool altLeft = msg.message == WM_SYSKEYDOWN && msg.wParam == VK_LEFT;
  const bool backspace = msg.message == WM_KEYDOWN && msg.wParam == VK_BACK && !control && !IsTextField(GetFocus());
  if ((altLeft || backspace) && pageControl1_->ActivePageIndex() == static_cast<int>(host::MainPage::Tools) &&
      Tools().SubPageShown()) {
    ui::Fire([this] { Tools().Image2Click(); });
    return true;
  }
  return false;
}

void TForm1::FocusShownContent() {
  if (!pageControl1_ || !panel1_->Visible()) return;  // nothing to focus before the frame is shown
  const int index = pageControl1_->ActivePageIndex();
  HWND target = index >= 0 ? pageControl1_->Page(static_cast<size_t>(index)).FocusOnShow() : nullptr;
  if (!ui::CanTakeFocus(target)) target = categoryButtons_->Handle();
  SetFocus(target);
}

void TForm1::OnFocusMoved(HWND focused) {
  if (!pageControl1_) return;  // shown and focused before its frame is made
  const bool inTools =
      IsChild(pageControl1_->Page(static_cast<size_t>(host::MainPage::Tools)).Handle(), focused) != FALSE;
  const bool entered = inTools && !focusInTools_;
  focusInTools_ = inTools;
  if (entered) ui::Fire([this] { Tools().TabSheet4Enter(); });
}

LRESULT TForm1::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CLOSE:
      if (ui::HandlerDepth() > 0 || jobs_->Waiting()) {
        // A handler runs (it may wait for an outside program, or ask a question whose own
        // message loop brought this here): the program ends when the outermost handler is
        // done. Till then the window stays, saying so ("Abbrechen" ends a job sooner).
        closePending_ = true;
        if (jobs_->Waiting()) ShowPage(host::MainPage::Log);
        SetStatus(kClosingAfterJob);
        return 0;
      }
      closePending_ = false;  // carried out now
      ui::Fire([this] {
        SaveFormState();
        FormClose();
        // The values are never lost in silence: the box names the file and may try again.
        while (!settings_.Flush() &&
               ShowMessage(SettingsSaveFailure(settings_), platform::MsgKind::Error, platform::MsgButtons::YesNo) ==
                   platform::MsgResult::Yes) {
        }
        settingsWritten_ = true;
      });
      DestroyWindow(hwnd_);
      return 0;
    case WM_DESTROY:
      if (!formStateSaved_) SaveFormState();
      if (!settingsWritten_) settings_.Flush();
      PostQuitMessage(0);
      return 0;
    case WM_HELP:  // F1 anywhere in the window: the help, as the "Hilfe" link opens it
      ui::Fire([this] { JvLinkLabel6Click(); });
      return TRUE;
    case kBuildPendingMessage:
      // One piece at a time, so the window answers in between.
      ui::Fire([this] { controls_.BuildNextPending(); });
      if (controls_.Pending()) PostMessageW(hwnd_, kBuildPendingMessage, 0, 0);
      return 0;
    case WM_DPICHANGED: {
      // Moved to a monitor with another resolution: every control is placed and sized
      // from its design again, with fonts made for the new resolution.
      const UINT dpi = HIWORD(wParam);
      controls_.BuildPending();
      for (ui::Control* control : controls_.All()) control->ApplyDpi(dpi);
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
