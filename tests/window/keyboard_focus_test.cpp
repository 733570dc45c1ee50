// Keys after a page was hidden, during a job, and after a dialog: the window always answers,
// nothing happens on a page out of sight, and the focus comes back where the user left it.
#include <windows.h>

#include <string>
#include <vector>

#include "app/tools_menu.h"
#include "app/tools_page.h"
#include "window/keyboard_fixture.h"
#include "window/standin_support.h"

namespace {

using testing_support::AnswerGuard;
using testing_support::Describe;
using testing_support::KeyboardTest;
using testing_support::PumpKeys;
using testing_support::SendKey;
using testing_support::WhenTrue;

class KeyboardFocusTest : public KeyboardTest {
 protected:
  HWND FocusTarget(const wchar_t* name) {
    ui::Control& control = Get<ui::Control>(name);
    if (auto* picker = dynamic_cast<ui::PickerEdit*>(&control)) return picker->EditHandle();
    return control.Handle();
  }
  bool FocusOnScreen() { return GetFocus() && IsWindowVisible(GetFocus()); }
};

// The control that holds the focus, how its page is shown, the keys typed after Ctrl+Tab has
// hidden that page, and the text field that must keep its text.
struct HiddenCase {
  const wchar_t* focused;
  const wchar_t* toolsLink;  // the Tools sub-page that holds it; else its main page
  int page;
  std::vector<WORD> keys;
  const wchar_t* field;
};

TEST_F(KeyboardFocusTest, KeysAfterCtrlTabNeverHangAndNeverActOnTheHiddenPage) {
  // Installation files in the target: a press of the hidden "Dateien kopieren" would ask
  // whether to delete them.
  const std::wstring target = Get<ui::Control>(L"edtTargetDirFiles").Text();
  CreateDirectoryW(target.c_str(), nullptr);
  CreateDirectoryW((target + L"\\sources").c_str(), nullptr);
  testing_support::WriteFileBytes(target + L"\\sources\\boot.wim", "boot");
  testing_support::WriteFileBytes(dir_ + L"Tools\\ei.cfg", "[Channel]\r\nRetail\r\n");
  dialogs_.answers.assign(8, platform::MsgResult::No);
  const HiddenCase cases[] = {
      {L"btnStart", nullptr, 0, {VK_SPACE, 'X', VK_RETURN, VK_RETURN}, L"edtTargetDirFiles"},
      {L"edtTargetDirFiles", nullptr, 0, {'X', VK_BACK, VK_RETURN}, L"edtTargetDirFiles"},
      {L"memEi", L"EiEdit", 3, {'Q', VK_RETURN}, L"memEi"},
      {L"Memo1", nullptr, 6, {'A', VK_SPACE, VK_RETURN}, L"Memo1"},
      {L"edtISOFolder", nullptr, 0, {'C', VK_SPACE}, L"edtISOFolder"},
  };
  for (const HiddenCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.focused)));
    if (c.toolsLink) form_->OpenToolsLink(c.toolsLink);
    else form_->ShowPage(static_cast<host::MainPage>(c.page));
    PumpKeys(form_->Handle());
    const HWND focused = FocusTarget(c.focused);
    SetFocus(focused);
    ASSERT_EQ(GetFocus(), focused);
    const std::wstring before = Get<ui::Control>(c.field).Text();
    {
      AnswerGuard guard(form_->Handle(), "Ctrl+Tab and keys with the focus on a control of the page left");
      Key(VK_TAB, {VK_CONTROL});
      EXPECT_NE(Page(), c.page) << "Ctrl+Tab shows the next page";
      EXPECT_FALSE(IsWindowVisible(focused));
      EXPECT_TRUE(FocusOnScreen()) << "the focus went along to the page on show: " << Describe(GetFocus());
      for (WORD key : c.keys) Key(key);
      PumpKeys(form_->Handle());
    }
    EXPECT_EQ(Get<ui::Control>(c.field).Text(), before) << "nothing typed into the hidden field";
    EXPECT_TRUE(dialogs_.messages.empty()) << "no question after keys on the page shown instead";
    dialogs_.messages.clear();
  }
  EXPECT_TRUE(testing_support::Exists(target + L"\\sources\\boot.wim")) << "the target folder is still there";
}

// A job started with Space: the button, its page, the outside program that runs (a stand-in
// that takes a while) and what the page needs before it starts one.
struct JobCase {
  const wchar_t* button;
  host::MainPage page;
  const wchar_t* tool;
  void (*prepare)(app::TForm1& form, const std::wstring& dir);
};

void PrepareUnpack(app::TForm1& form, const std::wstring& dir) {
  testing_support::WriteFileBytes(dir + L"image.iso", "not really an image");
  testing_support::InstallStandin(dir + L"Tools\\7z.exe", "sleep 2500\nexit 0\n");
  form.Get<ui::RadioButton>(L"RadioButton2").SetChecked(true);
  form.Get<ui::Control>(L"edtISOFolder").SetText(dir + L"image.iso");
}

void PrepareIsoBuild(app::TForm1& form, const std::wstring& dir) {
  const std::wstring files = dir + L"Win10";
  testing_support::MakeFolders(files + L"\\sources");
  testing_support::WriteFileBytes(files + L"\\sources\\boot.wim", "boot");
  testing_support::InstallStandin(dir + L"Tools\\toupper.exe", "exit 0\n");
  testing_support::InstallStandin(dir + L"Tools\\mkisofs.exe", "sleep 2500\nexit 0\n");
  form.Get<ui::RadioButton>(L"RadioButton3").SetChecked(true);
  form.Get<ui::Control>(L"edtFileFolder").SetText(files);
  form.Get<ui::RadioGroup>(L"RadioGroup1").SetItemIndex(2);  // ei.cfg left as it is
}

TEST_F(KeyboardFocusTest, KeysDuringAJobActOnlyOnTheLogAndTheButtonGetsTheFocusBack) {
  const JobCase cases[] = {
      {L"btnStart", host::MainPage::Prepare, L"7z.exe", PrepareUnpack},
      {L"btnISO", host::MainPage::Iso, L"mkisofs.exe", PrepareIsoBuild},
  };
  for (const JobCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.button)));
    c.prepare(*form_, dir_);
    form_->ShowPage(c.page);
    PumpKeys(form_->Handle());
    const HWND button = Get<ui::Control>(c.button).Handle();
    const std::wstring fields[] = {Get<ui::Control>(L"edtISOFolder").Text(), Get<ui::Control>(L"edtFileFolder").Text()};
    SetFocus(button);
    // While the job runs, the log page is on show: a letter, Space and Enter there, then
    // Ctrl+Tab from the log and a letter on the next page.
    std::vector<std::string> during;
    WhenTrue([this] { return Page() == static_cast<int>(host::MainPage::Log); },
             [&during] {
               during.push_back(IsWindowVisible(GetFocus()) ? "shown" : "hidden: " + Describe(GetFocus()));
               for (WORD key : {WORD{'X'}, WORD{VK_SPACE}, WORD{VK_RETURN}}) SendKey(key);
               SendKey(VK_TAB, {VK_CONTROL});
               SendKey('X');
             });
    {
      AnswerGuard guard(form_->Handle(), "keys while a job runs");
      Key(VK_SPACE);  // the handler waits for the outside program in here
      Key(VK_SPACE);  // and once more, after it
      PumpKeys(form_->Handle());
    }
    ASSERT_EQ(during, std::vector<std::string>{"shown"}) << "the log page had the focus while the job ran";
    EXPECT_EQ(Get<ui::Control>(L"edtISOFolder").Text(), fields[0]);
    EXPECT_EQ(Get<ui::Control>(L"edtFileFolder").Text(), fields[1]);
    EXPECT_EQ(testing_support::ReadRecords(dir_ + L"Tools\\" + c.tool).size(), 2u)
        << "after the job the focus was back on the button: the second Space pressed it";
    EXPECT_EQ(GetFocus(), button) << Describe(GetFocus());
  }
}

TEST_F(KeyboardFocusTest, AfterAMessageBoxTheButtonHasTheFocusAgain) {
  // The real message box, closed with Enter as the user does.
  platform::SetDialogHost(nullptr);
  Get<ui::RadioButton>(L"RadioButton2").SetChecked(true);
  Get<ui::Control>(L"edtISOFolder").SetText(dir_ + L"missing.iso");
  const HWND start = Get<ui::Control>(L"btnStart").Handle();
  SetFocus(start);
  bool boxSeen = false;
  WhenTrue(
      [] {
        const HWND box = FindWindowW(L"#32770", L"Fehler");
        return box && IsWindowVisible(box);
      },
      [&boxSeen] {
        boxSeen = FindWindowW(L"#32770", L"Fehler") != nullptr;
        SendKey(VK_RETURN);
      },
      20000);
  {
    AnswerGuard guard(form_->Handle(), "a message box closed with Enter");
    Key(VK_RETURN);
    PumpKeys(form_->Handle());
  }
  platform::SetDialogHost(&dialogs_);
  EXPECT_TRUE(boxSeen);
  EXPECT_EQ(GetFocus(), start) << Describe(GetFocus());
}

TEST_F(KeyboardFocusTest, TheCpuInfoWindowIsLeftWithTabAndEscAndGivesTheFocusBack) {
  form_->OpenToolsLink(L"CPU");
  PumpKeys(form_->Handle());
  const HWND check = Get<ui::Control>(L"btnCPUCheck").Handle();
  SetFocus(check);
  ui::RichEdit& report = cpuInfo_->reInfo();
  std::wstring shown, afterTabs;
  std::vector<std::string> focus;
  WhenTrue([this] { return IsWindowVisible(cpuInfo_->Handle()) && !cpuInfo_->reInfo().Text().empty(); },
           [&] {
             shown = report.Text();
             focus.push_back(Describe(GetFocus()));
             SendKey(VK_TAB);
             WhenTrue([] { return false; },
                      [&] {
                        focus.push_back(Describe(GetFocus()));
                        SendKey(VK_TAB);
                        WhenTrue([] { return false; },
                                 [&] {
                                   focus.push_back(Describe(GetFocus()));
                                   afterTabs = report.Text();
                                   SendKey(VK_ESCAPE);
                                 },
                                 300);
                      },
                      300);
           });
  {
    AnswerGuard guard(form_->Handle(), "Tab, Tab and Esc in the CPU-Info window");
    Key(VK_RETURN);  // "Funktionen der CPU prüfen": the window's own loop runs in here
    PumpKeys(form_->Handle());
  }
  EXPECT_FALSE(IsWindowVisible(cpuInfo_->Handle())) << "Esc closed the window";
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(afterTabs, shown) << "Tab never wrote into the report";
  const std::vector<std::string> expected = {"ButtonbtnExit", "RichEdit50WreInfo", "ButtonbtnExit"};
  EXPECT_EQ(focus, expected) << "Schließen first, then the report and back";
  EXPECT_EQ(GetFocus(), check) << Describe(GetFocus());
}

TEST_F(KeyboardFocusTest, BackFromAToolsSubPageTheOpenedLinkHasTheFocus) {
  form_->Tools().actToolsExecute();
  PumpKeys(form_->Handle());
  ui::LinkList& list = form_->Tools().HtLabel1();
  ASSERT_TRUE(TabTo(list.Handle()));
  Key(VK_END);
  Key(VK_UP);
  const int opened = list.FocusIndex();
  Key(VK_RETURN);
  ASSERT_TRUE(form_->Tools().SubPageShown());
  // Into the sub-page and back to its back picture, which leads back to the list.
  Key(VK_TAB);
  Key(VK_TAB, {VK_SHIFT});
  ASSERT_NE(dynamic_cast<ui::Picture*>(ui::Control::FromHandle(GetFocus())), nullptr) << Describe(GetFocus());
  Key(VK_RETURN);
  ASSERT_FALSE(form_->Tools().SubPageShown());
  EXPECT_EQ(GetFocus(), list.Handle());
  EXPECT_EQ(list.FocusIndex(), opened);
  Key(VK_RETURN);
  EXPECT_TRUE(form_->Tools().SubPageShown()) << "Enter opens the same page again";
  EXPECT_EQ(form_->Tools().PageControl2().ActivePageIndex(),
            static_cast<int>(app::kToolsLinks[static_cast<size_t>(opened)].subPage));
}

TEST_F(KeyboardFocusTest, TheMenusFocusMarkFollowsThePageOnShow) {
  SetFocus(Menu().Handle());
  PumpKeys(form_->Handle());
  for (int i = 1; i <= 3; ++i) {
    Key(VK_TAB, {VK_CONTROL});
    EXPECT_EQ(Menu().FocusIndex(), i) << "the mark on the item of the page on show";
  }
  Key(VK_TAB, {VK_CONTROL, VK_SHIFT});
  EXPECT_EQ(Menu().FocusIndex(), 2);
}

}  // namespace
