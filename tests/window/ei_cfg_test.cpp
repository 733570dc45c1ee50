// The ei.cfg sub-pages of the Tools page: the template and the medium's file.
#include "app/tools_page.h"
#include "window/media_fixture.h"

namespace {

using testing_support::ClickCentre;
using testing_support::Exists;
using testing_support::MediaTest;
using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;

class EiCfgTest : public MediaTest {
 protected:
  // Menu entry 6 brings the page into view first, because LinkRect is measured on the live link
  // list and the click lands at the centre of that rectangle. The closing Pump runs whatever the
  // click has posted.
  void OpenLink(size_t index) {
    ClickMenu(6);
    ui::LinkList& links = form_->Tools().HtLabel1();
    ClickCentre(links.Handle(), links.LinkRect(index));
    testing_support::Pump();
  }
  ui::Memo& Sources() { return Get<ui::Memo>(L"memEiSources"); }
};

TEST_F(EiCfgTest, TemplateIsSavedWithCrLfLines) {
  OpenLink(0);
  // The memo text has no line break after its last line, yet the file must have one: two lines
  // give two CR LF pairs.
  Get<ui::Memo>(L"memEi").SetText(L"[EditionID]\r\nProfessional");
  Click(L"btnSaveEi");
  EXPECT_EQ(ReadFileBytes(dir_ + L"Tools\\ei.cfg"), "[EditionID]\r\nProfessional\r\n");
  EXPECT_EQ(Status(), L"");
}

TEST_F(EiCfgTest, SourcesPageShowsSavesAndDeletesTheMediumsFile) {
  const std::wstring files = dir_ + L"Files";
  MakeInstallationFiles(files);
  WriteFileBytes(files + L"\\sources\\ei.cfg", "[Channel]\r\nRetail\r\n");
  OpenLink(1);
  EXPECT_EQ(Sources().Lines(), (std::vector<std::wstring>{L"[Channel]", L"Retail"}));

  // The new text is one line shorter than no earlier version, so the exact bytes show that the
  // file is replaced and not added to.
  Sources().SetText(L"[Channel]\r\nOEM");
  Click(L"btnEiSources");
  EXPECT_EQ(ReadFileBytes(files + L"\\sources\\ei.cfg"), "[Channel]\r\nOEM\r\n");
  EXPECT_EQ(Status(), files + L"\\sources\\ei.cfg gespeichert");

  Click(L"btnEiDelete");
  EXPECT_FALSE(Exists(files + L"\\sources\\ei.cfg"));
  EXPECT_EQ(Status(), files + L"\\sources\\ei.cfg gelöscht");
  EXPECT_EQ(Sources().Text(), L"");

  // With the file already gone, the status has nothing in front of the blank: the path is left out
  // and " gelöscht" remains.
  Click(L"btnEiDelete");
  EXPECT_EQ(Status(), L" gelöscht") << "nothing there to delete";

  Click(L"btnEiSources");
  EXPECT_EQ(ReadFileBytes(files + L"\\sources\\ei.cfg"), "") << "an empty memo writes a file without lines";
  EXPECT_TRUE(dialogs_.messages.empty());
}

TEST_F(EiCfgTest, SourcesPageFollowsTheSourceChoiceWithOrWithoutTrailingBackslash) {
  const std::wstring folder = dir_ + L"Win10";
  MakeInstallationFiles(folder);
  WriteFileBytes(folder + L"\\sources\\ei.cfg", "[VL]\r\n1\r\n");
  // Both spellings name the same folder, so the path put together from them must reach the same
  // ei.cfg.
  for (const std::wstring& text : {folder, folder + L"\\"}) {
    ClickMenu(0);
    ChooseSource(3);
    SetText(L"edtFileFolder", text);
    // Stale text goes in before the page opens. Without it the second pass would find the first
    // pass's lines and succeed even if nothing were read again.
    Sources().SetText(L"veraltet");
    OpenLink(1);
    EXPECT_EQ(Sources().Lines(), (std::vector<std::wstring>{L"[VL]", L"1"})) << testing::PrintToString(text);
  }
  // Changing the source takes effect the next time the page comes into view.
  ClickMenu(0);
  ChooseSource(1);  // the target folder now, which has no sources folder
  OpenLink(1);
  EXPECT_EQ(Sources().Text(), L"");
  Click(L"btnEiSources");
  EXPECT_EQ(Status(), L"Das Sources-Verzeichnis existiert nicht.");
}

}  // namespace
