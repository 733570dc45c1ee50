// Start-up of the main window: program folder, working folders, the blank-path refusal, the
// restored source choice and the defaults of empty path fields.
#include "host/app_paths.h"
#include "app/tools_page.h"
#include "window/form_fixture.h"

namespace {

using testing_support::Exists;
using testing_support::FormTest;
using testing_support::IsFolder;
using testing_support::Pump;
using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;

using StartupTest = FormTest;

TEST_F(StartupTest, CreatesMissingWorkingFoldersAndLeavesExistingOnesAlone) {
  // ISO, with a file in it, is the folder that already exists; Files and WIM are left for the form
  // to create.
  ASSERT_TRUE(CreateDirectoryW((dir_ + L"ISO").c_str(), nullptr));
  WriteFileBytes(dir_ + L"ISO\\Windows.iso", "image");

  MakeForm();

  EXPECT_EQ(form_->AppDir(), dir_);
  for (const wchar_t* folder : {L"Files", L"ISO", L"WIM"}) EXPECT_TRUE(IsFolder(dir_ + folder)) << folder;
  EXPECT_EQ(ReadFileBytes(dir_ + L"ISO\\Windows.iso"), "image");
  EXPECT_TRUE(dialogs_.messages.empty());
  EXPECT_FALSE(Pump()) << "no quit request on a good path";
  EXPECT_EQ(form_->PageControl1().ActivePageIndex(), 0);
  EXPECT_EQ(form_->Tools().PageControl2().ActivePageIndex(), 4) << "stays on the declared page \"Setup\"";
  EXPECT_EQ(form_->StatusBar().Text(), L"");
}

TEST_F(StartupTest, BlankInProgramFolderIsRefusedFoldersAreStillCreatedAndTheProgramEnds) {
  const std::wstring blankDir = dir_ + L"My Tools\\";
  // The program runs from this subfolder, so its blank comes from the test and the Tools folder
  // below it is where the settings file is read at the end.
  ASSERT_TRUE(CreateDirectoryW(blankDir.c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryW((blankDir + L"Tools").c_str(), nullptr));

  MakeForm(L"My Tools");

  ASSERT_EQ(dialogs_.messages.size(), 1u);
  EXPECT_EQ(dialogs_.messages[0].text,
            L"Der Pfad enthält Leerzeichen. Bitte Kopieren Sie das Tool in ein Verzeichnis wie "
            L"\"C:\\zhfWinMediforge\". Abbruch.");
  EXPECT_EQ(dialogs_.messages[0].kind, platform::MsgKind::Error);
  EXPECT_EQ(dialogs_.messages[0].buttons, platform::MsgButtons::Ok);
  // The refusal does not cut the start short: the working folders are made under the refused path
  // as well.
  for (const wchar_t* folder : {L"Files", L"ISO", L"WIM"}) EXPECT_TRUE(IsFolder(blankDir + folder)) << folder;

  // The run step shows the window; the message loop then takes the pending quit request.
  form_->Show();
  EXPECT_TRUE(Pump()) << "a quit request is pending";

  // Destroyed without a close request: the placement is saved, the source choice is not.
  form_.reset();
  Pump();
  const std::string file = ReadFileBytes(blankDir + L"Tools\\zhfWinMediforge_settings.xml");
  EXPECT_NE(file.find("<NormPos>"), std::string::npos);
  EXPECT_EQ(file.find("<RadioButton_Checked>"), std::string::npos);
}

TEST_F(StartupTest, StoredSourceChoiceChecksItsButtonAndRunsItsClickHandler) {
  // Nothing stored and "4" end differently: without a file RadioButton1 is checked, with "4" none
  // of the three is. The copy controls stay enabled in both; only "3" disables them.
  const struct {
    const char* stored;
    bool r1, r2, r3;
    bool copyEnabled;
  } cases[] = {
      {nullptr, true, false, false, true},  // no settings file
      {"1", true, false, false, true},
      {"2", false, true, false, true},
      {"3", false, false, true, false},
      {"4", false, false, false, true},  // changes nothing
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored ? c.stored : "none");
    // The form of the round before may have written this file when it was destroyed, so a round
    // begins without it and the result depends only on its own stored value.
    DeleteFileW(SettingsPath().c_str());
    if (c.stored)
      WriteFileBytes(SettingsPath(), std::string("<Configuration><Form1><RadioButton_Checked>") + c.stored +
                                         "</RadioButton_Checked></Form1></Configuration>");
    MakeForm();
    EXPECT_EQ(Get<ui::RadioButton>(L"RadioButton1").Checked(), c.r1);
    EXPECT_EQ(Get<ui::RadioButton>(L"RadioButton2").Checked(), c.r2);
    EXPECT_EQ(Get<ui::RadioButton>(L"RadioButton3").Checked(), c.r3);
    // A checked button alone would not show that its click handler ran. The enabled state of the
    // start button and the target field does, since choice 3 has to switch both off.
    EXPECT_EQ(Get<ui::Button>(L"btnStart").Enabled(), c.copyEnabled);
    EXPECT_EQ(Get<ui::Control>(L"edtTargetDirFiles").Enabled(), c.copyEnabled);
    form_.reset();
    Pump();
  }
}

TEST_F(StartupTest, EmptyPathFieldsGetTheirDefaultsWhenShownAndStoredTextsStay) {
  // Only the ISO folder is stored. The other two fields start empty, so one run shows both a
  // default being filled in and a stored text being kept.
  WriteFileBytes(SettingsPath(),
                 "<Configuration><Form1><edtTargetDirISO_Text>D:\\Images</edtTargetDirISO_Text></Form1></Configuration>");
  MakeForm();
  EXPECT_EQ(Get<ui::Control>(L"edtWIMFile").Text(), L"") << "filled when shown, not before";
  ShowForm();
  EXPECT_EQ(Get<ui::Control>(L"edtTargetDirFiles").Text(), dir_ + L"Files");
  EXPECT_EQ(Get<ui::Control>(L"edtTargetDirISO").Text(), L"D:\\Images");
  EXPECT_EQ(Get<ui::Control>(L"edtWIMFile").Text(), dir_ + L"WIM\\Captured.wim");
}

TEST_F(StartupTest, PagesTheStartDoesNotShowAreBuiltAfterTheWindowWithTheirStoredValues) {
  const std::string stored =
      "<Configuration><Form1><edtTargetDirISO_Text>D:\\Images</edtTargetDirISO_Text>"
      "<edtName_Text>Sicherung</edtName_Text></Form1></Configuration>";
  WriteFileBytes(SettingsPath(), stored);
  MakeForm();
  // Show is called without pumping messages before the checks. The remaining pages are built when
  // the window is idle, so at this point they cannot exist yet.
  form_->Show();
  EXPECT_TRUE(IsWindowVisible(form_->Handle()));
  EXPECT_NE(form_->Controls().FindBuilt(L"edtTargetDirFiles"), nullptr) << "the first page is there";
  // FindBuilt gives null for a control that has not been made, which is what makes the building
  // order visible here.
  EXPECT_EQ(form_->Controls().FindBuilt(L"edtTargetDirISO"), nullptr) << "the others come after the window";

  // Ended before they were built (the window goes without a close): their values stay stored.
  form_.reset();
  Pump();
  const std::string kept = ReadFileBytes(SettingsPath());
  // Saving must not treat an unbuilt field as an empty one: both texts have to survive a form that
  // never made their controls.
  EXPECT_NE(kept.find("<edtName_Text>Sicherung</edtName_Text>"), std::string::npos) << kept;
  EXPECT_NE(kept.find("<edtTargetDirISO_Text>D:\\Images</edtTargetDirISO_Text>"), std::string::npos) << kept;

  // Built while the window is idle, with the stored values and the default texts.
  MakeForm();
  ShowForm();
  ui::Control* isoFolder = form_->Controls().FindBuilt(L"edtTargetDirISO");
  ASSERT_NE(isoFolder, nullptr);
  EXPECT_EQ(isoFolder->Text(), L"D:\\Images");
  EXPECT_EQ(form_->Controls().FindBuilt(L"edtName")->Text(), L"Sicherung");
  EXPECT_EQ(form_->Controls().FindBuilt(L"edtWIMFile")->Text(), dir_ + L"WIM\\Captured.wim");
}

TEST_F(StartupTest, WindowHasItsCaptionAndDesignedClientSize) {
  MakeForm();
  ShowForm();
  wchar_t caption[100] = {};
  GetWindowTextW(form_->Handle(), caption, 100);
  EXPECT_STREQ(caption, L"ZEITHOF Windows-Mediforge 4.0");
  RECT client{};
  GetClientRect(form_->Handle(), &client);
  // GetClientRect sets left and top to 0, so right and bottom are the width and height: 836 by 529
  // pixels.
  EXPECT_EQ(client.right, 836);
  EXPECT_EQ(client.bottom, 529);
  EXPECT_EQ(form_->PageControl1().PageCount(), 8u);
  for (size_t i = 0; i < 8; ++i)
    EXPECT_EQ(form_->PageControl1().Page(i).Caption(), app::kMainPages[i].caption);
}

// The program's own start: on screen before its controls are made, complete once shown.
TEST_F(StartupTest, TheProgramsStartShowsTheWindowWhileItIsBuiltAndCompletesItOnShow) {
  // Choice 2 differs from the 1 used without a file, so a checked RadioButton2 proves that the
  // settings were applied during building.
  WriteFileBytes(SettingsPath(),
                 "<Configuration><Form1><RadioButton_Checked>2</RadioButton_Checked>"
                 "<SV_Opened>N</SV_Opened></Form1></Configuration>");
  MakeForm(L"", app::TForm1::Appearance::WhileBuilding);
  // The window is visible straight after MakeForm, with no Show in between; ShowForm below then
  // brings the steps that belong to showing, such as the default folder.
  EXPECT_TRUE(IsWindowVisible(form_->Handle()));
  EXPECT_TRUE(Get<ui::Control>(L"Panel1").Visible()) << "the frame covers the outline once made";
  EXPECT_TRUE(Get<ui::RadioButton>(L"RadioButton2").Checked()) << "the creation handler has run";
  EXPECT_EQ(Get<ui::Control>(L"edtTargetDirFiles").Text(), L"") << "filled when shown, not before";

  ShowForm();
  EXPECT_EQ(Get<ui::Control>(L"edtTargetDirFiles").Text(), dir_ + L"Files");
  EXPECT_FALSE(form_->SV().Opened());
  EXPECT_EQ(form_->PageControl1().ActivePageIndex(), 0);
}

TEST_F(StartupTest, TheRefusedPathIsSaidBeforeTheWindowComesOnScreen) {
  const std::wstring blankDir = dir_ + L"My Tools\\";
  ASSERT_TRUE(CreateDirectoryW(blankDir.c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryW((blankDir + L"Tools").c_str(), nullptr));
  MakeForm(L"My Tools", app::TForm1::Appearance::WhileBuilding);
  ASSERT_EQ(dialogs_.messages.size(), 1u);
  // ownerVisible belongs to the moment of the message, the next check to the time after building.
  // False and then true prove the order: first the message, then the window.
  EXPECT_FALSE(dialogs_.messages[0].ownerVisible);
  EXPECT_TRUE(IsWindowVisible(form_->Handle()));
  EXPECT_TRUE(Pump()) << "a quit request is pending";
}

// Before the frame covers it, the window paints the outline of its layout: header and menu
// black (the menu as wide as it was left), page white, status line in the button colour.
TEST_F(StartupTest, UntilTheFrameIsShownTheWindowPaintsTheOutlineOfItsLayout) {
  // The two rows differ only at x=100 and x=149. An opened menu takes columns 0 to 149 and paints
  // both black; a compact one covers x=45 but ends before x=100, so both are white.
  const struct {
    const char* opened;
    COLORREF beside;  // right of the compact menu, left of the opened one's edge
  } cases[] = {{"Y", RGB(0, 0, 0)}, {"N", RGB(255, 255, 255)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.opened);
    WriteFileBytes(SettingsPath(),
                   std::string("<Configuration><Form1><SV_Opened>") + c.opened + "</SV_Opened></Form1></Configuration>");
    MakeForm();
    Get<ui::Control>(L"Panel1").SetVisible(false);
    const SIZE size = form_->ClientSize();
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    // The bitmap is made from the screen's context because a new memory context holds a monochrome
    // one; made from that, it would lose the colours compared below.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, size.cx, size.cy);
    ReleaseDC(nullptr, screen);
    HGDIOBJ previous = SelectObject(dc, bitmap);
    // The window paints into the bitmap instead of the screen, so other windows lying over it
    // cannot change the pixels.
    SendMessageW(form_->Handle(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    // The status line is 19 pixels high. In a client area 529 high it starts at row 510: row 509
    // is the last of the menu, rows 510 to 528 have the button colour.
    const int statusTop = size.cy - 19;
    // Rows 70 and 71 are the two sides of one edge: the header takes rows 0 to 70, the page begins
    // at 71.
    EXPECT_EQ(GetPixel(dc, 400, 70), RGB(0, 0, 0)) << "header";
    EXPECT_EQ(GetPixel(dc, 400, 71), RGB(255, 255, 255)) << "page below the header";
    EXPECT_EQ(GetPixel(dc, 45, 200), RGB(0, 0, 0)) << "menu";
    EXPECT_EQ(GetPixel(dc, 100, 200), c.beside);
    EXPECT_EQ(GetPixel(dc, 150, 200), RGB(255, 255, 255)) << "page";
    EXPECT_EQ(GetPixel(dc, 149, statusTop - 1), c.beside) << "menu down to the status line";
    EXPECT_EQ(GetPixel(dc, 10, statusTop), GetSysColor(COLOR_BTNFACE)) << "status line";
    EXPECT_EQ(GetPixel(dc, size.cx - 1, size.cy - 1), GetSysColor(COLOR_BTNFACE));
    // A bitmap cannot be deleted while it is selected into a context, so the previous one goes
    // back first.
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
    // The form goes before the next round writes its settings, so nothing it saves on its way out
    // can replace them.
    form_.reset();
    Pump();
  }
}

}  // namespace
