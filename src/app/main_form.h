#pragma once
// The main window: header, menu, page area and status line; the pages hang below it and
// use its shared services.
#include <memory>
#include <set>
#include <string>

#include "host/page_host.h"
#include "exec/jobs.h"
#include "platform/settings_store.h"
#include "ui/builder.h"
#include "ui/split_view.h"

namespace media {
class SourcePage;
class IsoPage;
class EiCfgPages;
class InstallMediaPage;
class UsbStickPage;
}  // namespace media
namespace exec {
class LauncherPages;
}
namespace sysinfo {
class TForm2;
class CpuCheckPage;
}
namespace imaging {
class WimCapturePage;
class ToolPages;
class VhdPage;
}

namespace app {

class ToolsPage;

// One entry of the menu: its action, caption, the page it shows and its icon.
struct MenuAction {
  const wchar_t* action;
  const wchar_t* caption;
  host::MainPage page;
  ui::Painter icon;
};
extern const MenuAction kMenuActions[8];

// The pages of the main page control in index order (see host::MainPage).
extern const ui::PageSpec kMainPages[8];

class TForm1 : public ui::CustomWindow, public host::PageHost {
 public:
  static constexpr int kClientWidth = 836;
  static constexpr int kClientHeight = 529;
  static constexpr const wchar_t* kCaption = L"ZEITHOF Windows-Mediforge 4.0";

  // When the window comes on screen: after it is complete, by Show(); or as soon as the
  // program folder is checked, with the outline of its layout painted while its controls
  // are made out of sight (the program's own start; Show() then completes it).
  enum class Appearance { AfterBuilding, WhileBuilding };

  // Creates the window and runs the creation handler. exePath is the running program's full
  // path; the program folder is taken from it.
  explicit TForm1(const std::wstring& exePath, Appearance appearance = Appearance::AfterBuilding);
  ~TForm1() override;

  // Shows the window; the first time, the stored settings are restored before the show
  // handler runs.
  void Show();

  // The frame's parts, for the settings store and for tests.
  ui::ControlRegistry& Controls() { return controls_; }
  template <class T>
  T& Get(std::wstring_view name) {
    return controls_.Get<T>(name);
  }
  ui::StatusBar& StatusBar() { return *statusBar_; }
  ui::PageControl& PageControl1() { return *pageControl1_; }
  ui::SplitView& SV() { return *sv_; }
  ui::CategoryButtons& CategoryButtons1() { return *categoryButtons_; }
  platform::SettingsStore& Settings() { return settings_; }
  ToolsPage& Tools() {
    controls_.BuildPending();
    return *tools_;
  }
  sysinfo::CpuCheckPage& CpuCheck() {
    controls_.BuildPending();
    return *cpuCheck_;
  }
  media::InstallMediaPage& InstallMedia() {
    controls_.BuildPending();
    return *installMedia_;
  }
  exec::Jobs& Jobs() { return *jobs_; }
  // The CPU-Info window, created by the application after this one.
  void SetCpuInfoWindow(sysinfo::TForm2* window) { cpuInfo_ = window; }

  // What the pages may use.
  const std::wstring& AppDir() const override { return appDir_; }
  HWND OwnerWindow() const override { return hwnd_; }
  void SetStatus(const std::wstring& text) override;
  void AppendToLog(const std::wstring& line) override;
  void ShowError(const std::wstring& text) override;
  platform::MsgResult ShowMessage(const std::wstring& text, platform::MsgKind kind,
                                  platform::MsgButtons buttons) override;
  void ShowPage(host::MainPage page) override;
  void ShowCpuInfo() override;
  void OpenToolsLink(const std::wstring& key) override;
  bool ShellCopy(const std::wstring& source, const std::wstring& target) override;
  host::RunResult RunWithOutput(const host::OutputRun& run) override;
  host::RunResult RunElevatedWithOutput(const std::wstring& file, const std::wstring& parameters) override;
  bool RunnerFree() override;
  DWORD RunWithOutput(const std::wstring& commandLine, const std::wstring& folder) {
    return RunWithOutput(host::OutputRun{.commandLine = commandLine, .folder = folder}).exitCode;
  }
  void RunAndWait(const std::wstring& commandLine, const std::wstring& folder, bool wait) override;
  bool LaunchProgram(const std::wstring& file, const std::wstring& folder, const std::wstring& parameters) override;
  void ProcessMessages() override;
  void WaitUntil(const std::function<bool()>& done) override;
  std::wstring InstallationFilesFolder() override;
  bool FolderSourceSelected() override;

  // Handlers.
  void FormCreate();
  void FormShow();
  void FormClose();
  void imgMenuClick();
  void JvLinkLabel6Click();
  void ExecuteAction(size_t index);

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void Layout() override;
  void OnFocusMoved(HWND focused) override;
  // The focus on the page on show where it was when the page was left, or its first tab
  // stop; on a page without one, the menu.
  void FocusShownContent() override;
  // Ctrl+Tab and Ctrl+Shift+Tab: the next and the previous menu item's page; on a Tools
  // sub-page Alt+Left, and Backspace outside a text field, go back to the Tools menu.
  bool OnWindowKey(const MSG& msg) override;
  // The menu item of the page on show, or -1.
  int CurrentMenuItem() const;
  void Paint(HDC dc, const RECT& client) override;

 private:
  void CheckProgramFolder();
  void CloseIfHeld();
  void StopIfClosing() const;
  void CreateFrame();
  void CreatePages();
  void SaveFormState();
  // Stored values and default texts for controls built after the window was shown.
  void TakeBackStoredValues();

  std::wstring exePath_;
  std::wstring appDir_;
  platform::SettingsStore settings_;
  ui::ControlRegistry controls_;
  ui::Panel* panel1_ = nullptr;
  ui::SplitView* sv_ = nullptr;
  ui::CategoryButtons* categoryButtons_ = nullptr;
  ui::PageControl* pageControl1_ = nullptr;
  ui::StatusBar* statusBar_ = nullptr;
  ui::RadioButton* radioButton1_ = nullptr;
  ui::RadioButton* radioButton2_ = nullptr;
  ui::RadioButton* radioButton3_ = nullptr;
  std::unique_ptr<exec::Jobs> jobs_;
  std::unique_ptr<ToolsPage> tools_;
  std::unique_ptr<media::SourcePage> source_;
  std::unique_ptr<media::IsoPage> iso_;
  std::unique_ptr<media::EiCfgPages> eiCfg_;
  std::unique_ptr<imaging::WimCapturePage> wimCapture_;
  std::unique_ptr<imaging::ToolPages> toolPages_;
  std::unique_ptr<imaging::VhdPage> vhd_;
  std::unique_ptr<exec::LauncherPages> launchers_;
  std::unique_ptr<sysinfo::CpuCheckPage> cpuCheck_;
  std::unique_ptr<media::InstallMediaPage> installMedia_;
  std::unique_ptr<media::UsbStickPage> usbStick_;
  sysinfo::TForm2* cpuInfo_ = nullptr;
  bool shownOnce_ = false;
  std::set<std::wstring> restored_;   // controls whose stored value has been taken back
  std::set<std::wstring> defaulted_;  // fields the show handler has looked at
  bool formStateSaved_ = false;
  bool settingsWritten_ = false;  // saved, or given up by the user, at the close request
  bool focusInTools_ = false;
  bool closePending_ = false;  // closed while a handler ran
};

}  // namespace app
