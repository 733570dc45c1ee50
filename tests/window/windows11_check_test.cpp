// The Windows 11 check on the CPU-Check page: with the running Windows (Wine here), and with
// facts a test gives.
#include <windows.h>

#include <commctrl.h>

#include "app/tools_page.h"
#include "sysinfo/cpu_check_page.h"
#include "window/form_fixture.h"

namespace {

using testing_support::ClickCentre;
using testing_support::FormTest;
using testing_support::Pump;
using Rows = std::vector<std::vector<std::wstring>>;

// The order is that of the rows in the list, and the tests rely on it: row i is compared with
// entry i, and fixed indexes such as 6 to 8 stand for UEFI, Secure Boot and TPM. A new requirement
// shifts them.
const wchar_t* const kRequirements[] = {L"64-Bit-Prozessor", L"Prozessorkerne", L"Taktfrequenz",
                                        L"SSE4.2 und POPCNT", L"Arbeitsspeicher", L"Systemlaufwerk",
                                        L"UEFI-Start",       L"Sicherer Start", L"TPM 2.0"};
// This row is the same whatever the machine gives, since nothing is measured for it. Its "nicht
// geprüft" is neither a failure nor an unknown result, so it never enters the list of names in a
// summary.
const std::vector<std::wstring> kGraphicsRow = {L"Grafik und Bildschirm", L"nicht geprüft",
                                                L"DirectX 12 mit WDDM 2.0; Bildschirm ab 720p und 9 Zoll"};

// The page keeps using this very object, as the counter rising with each press shows. A test can
// therefore change the facts between two presses, and the object has to live until the last one.
class GivenFacts : public sysinfo::Windows11FactSource {
 public:
  sysinfo::Windows11Facts facts;
  int reads = 0;
  sysinfo::Windows11Facts Read() override {
    ++reads;
    return facts;
  }
};

// Wine's ntdll exports this function and the one in Windows does not, so finding it is enough; it
// is never called.
bool UnderWine() { return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr; }

// The summary the rows call for, read off the list as the user sees it.
std::wstring SummaryFor(const Rows& rows) {
  // The results rank: missing SSE4.2 or POPCNT beats everything, then failed requirements, then
  // unknown ones. If Secure Boot fails and the TPM cannot be read, the summary names Secure Boot
  // alone. The loop covers the nine requirements and leaves out the two unchecked rows behind
  // them, so the caller must make sure that the rows are there.
  std::wstring failed, unknown;
  const auto add = [](std::wstring& names, const std::wstring& name) { names += (names.empty() ? L"" : L", ") + name; };
  for (size_t i = 0; i < std::size(kRequirements); ++i) {
    const std::wstring& name = rows[i][0];
    const std::wstring& result = rows[i][1];
    // Returning from inside the loop drops the names collected so far, so an earlier failure such
    // as too few cores does not appear in this summary.
    if (result == L"nicht erfüllt" && name == L"SSE4.2 und POPCNT")
      return L"Windows 11 (ab 24H2) startet auf diesem Prozessor nicht: SSE4.2 oder POPCNT fehlt.";
    if (result == L"nicht erfüllt") add(failed, name);
    if (result == L"nicht feststellbar") add(unknown, name);
  }
  if (!failed.empty()) return L"Nicht erfüllt: " + failed;
  if (!unknown.empty()) return L"Nicht alles ließ sich prüfen: " + unknown;
  return L"Windows 11 kann auf diesem PC installiert werden (Grafik und Bildschirm nicht geprüft).";
}

class Windows11CheckTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    MakeForm();
    ShowForm();
    // Tools, then the link "CPU-Check (für Windows 10)", as the user goes there.
    ClickMenu(6);
    app::ToolsPage& tools = form_->Tools();
    // The link is picked by its index in the label, so a link added before it in the label's text
    // would send every test here to another page.
    ClickCentre(tools.HtLabel1().Handle(), tools.HtLabel1().LinkRect(5));
    Pump();
  }
  // The button is pressed by a mouse click at its centre, which needs it to be visible. The
  // assertion ends only this helper, so the test goes on and its own expectations about the rows
  // fail as well.
  void Check() {
    ui::Button& button = Get<ui::Button>(L"btnWin11Check");
    ASSERT_TRUE(IsWindowVisible(button.Handle()));
    RECT rc{};
    GetClientRect(button.Handle(), &rc);
    ClickCentre(button.Handle(), rc);
    Pump();
  }
  Rows ListRows() { return Get<ui::ListView>(L"lvWin11").Rows(); }
  std::wstring Summary() { return Get<ui::Label>(L"lblWin11Summary").Text(); }
};

TEST_F(Windows11CheckTest, TheGroupBelowTheCpuCheckHoldsButtonListAndSummaryAllInSight) {
  ui::Control& group = Get<ui::Control>(L"GroupBox27");
  EXPECT_EQ(group.Text(), L"Windows 11");
  EXPECT_EQ(group.Design().x, 56);
  EXPECT_EQ(group.Design().y, 160);
  EXPECT_EQ(group.Design().w, 598);
  EXPECT_EQ(GetParent(group.Handle()), Get<ui::Control>(L"tabCPUCheck").Handle());
  EXPECT_EQ(Get<ui::Button>(L"btnWin11Check").Text(), L"Windows 11-Bereitschaft prüfen");
  EXPECT_EQ(Get<ui::ListView>(L"lvWin11").ColumnCaptions(),
            (std::vector<std::wstring>{L"Anforderung", L"Ergebnis", L"Wert"}));
  EXPECT_TRUE(ListRows().empty()) << "filled only by the button";
  EXPECT_EQ(Summary(), L"");

  // The sub-pages are taller than the room the window gives them: the group must end in sight.
  RECT groupRect{}, shown{};
  // The window rectangle is in screen coordinates and the client rectangle is not. Mapping the
  // latter as two points, its top left and bottom right corners, makes the two bottoms comparable.
  GetWindowRect(group.Handle(), &groupRect);
  GetClientRect(form_->PageControl1().Handle(), &shown);
  MapWindowPoints(form_->PageControl1().Handle(), nullptr, reinterpret_cast<POINT*>(&shown), 2);
  EXPECT_LE(groupRect.bottom, shown.bottom) << "the whole group is in sight";
  Check();
  const HWND list = Get<ui::ListView>(L"lvWin11").Handle();
  // Eleven lines are the nine requirements and the two rows that are never checked.
  EXPECT_GE(SendMessageW(list, LVM_GETCOUNTPERPAGE, 0, 0), 11) << "every line of the list is in sight";
  // The header is at least as tall as the list's lines.
  const HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
  RECT headerRect{}, item{};
  GetClientRect(header, &headerRect);
  // The message reads the left field on entry to learn which part of the item is wanted, and then
  // overwrites the rectangle. It needs an existing item 0, which is why the check runs before the
  // measuring.
  item.left = LVIR_BOUNDS;
  ASSERT_TRUE(SendMessageW(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&item)));
  // The client rectangle of the header starts at 0, so its bottom is its height.
  EXPECT_GE(headerRect.bottom, item.bottom - item.top);
}

// The machine running the test decides the values, so the test checks the form of each row and
// derives the summary from the rows shown. Only what holds on any such machine is compared with
// fixed text.
TEST_F(Windows11CheckTest, TheButtonMeasuresEachRequirementOrSaysWhyItCannot) {
  Check();
  const Rows rows = ListRows();
  // This must stop the test, since the rows are accessed by index from here on.
  ASSERT_EQ(rows.size(), std::size(kRequirements) + 2);
  for (size_t i = 0; i < std::size(kRequirements); ++i) {
    SCOPED_TRACE(testing::PrintToString(rows[i][0] + L" | " + rows[i][1] + L" | " + rows[i][2]));
    EXPECT_EQ(rows[i][0], kRequirements[i]);
    EXPECT_TRUE(rows[i][1] == L"erfüllt" || rows[i][1] == L"nicht erfüllt" || rows[i][1] == L"nicht feststellbar");
    EXPECT_FALSE(rows[i][2].empty()) << "a measured value or the reason";
  }
  const std::vector<std::wstring> note = {L"Prozessormodell", L"nicht geprüft",
                                          L"Microsofts Liste unterstützter Prozessoren wird nicht herangezogen"};
  EXPECT_EQ(rows[rows.size() - 2], kGraphicsRow);
  EXPECT_EQ(rows.back(), note);
  EXPECT_EQ(Summary(), SummaryFor(rows));

  // What Wine gives of the machine is measured; firmware, Secure Boot and TPM it cannot know.
  EXPECT_EQ(rows[0][1] + L" " + rows[0][2], L"erfüllt x64");
  // The text stops before the plural ending, so that "1 Kern" and "4 Kerne" both match.
  EXPECT_NE(rows[1][2].find(L" Kern"), std::wstring::npos);
  EXPECT_TRUE(rows[2][2].ends_with(L" MHz"));
  EXPECT_TRUE(rows[4][2].ends_with(L" GB"));
  EXPECT_TRUE(rows[5][2].starts_with(L"C: ") && rows[5][2].find(L" GB") != std::wstring::npos) << rows[5][2];
  // These six may be met or not, depending on the machine, but they must have been measured.
  for (size_t i : {0, 1, 2, 3, 4, 5}) EXPECT_NE(rows[i][1], L"nicht feststellbar") << rows[i][0];
  if (UnderWine()) {
    // One reason for everything Wine cannot pass through, never a function's name or a status.
    for (size_t i : {6, 7, 8}) {
      EXPECT_EQ(rows[i][1], L"nicht feststellbar") << rows[i][0];
      EXPECT_EQ(rows[i][2], L"unter Wine nicht zugänglich") << rows[i][0];
    }
  }

  Check();
  EXPECT_EQ(ListRows().size(), rows.size()) << "a second check replaces the rows";
}

TEST_F(Windows11CheckTest, GivenFactsAreShownAsTheEvaluationSaysAndReadAnewOnEachPress) {
  GivenFacts given;
  given.facts.architecture = sysinfo::Architecture::X86;  // 32-bit Windows on a 64-bit processor
  given.facts.processorLongMode = true;
  given.facts.cores = sysinfo::CoreCount{4, 8};
  given.facts.ratedMegahertz = 3600u;
  given.facts.instructions = sysinfo::Instructions{true, true};
  // The amount is in KB: 16 x 1024 x 1024 KB are 16 GB, shown as 16,0. The drive on the next line
  // is given in bytes and shown in decimal units, so 64,000,000,000 becomes 64,0 GB.
  given.facts.installedMemoryKb = 16ull * 1024 * 1024;
  given.facts.systemDrive = sysinfo::SystemDrive{L"C:", 64'000'000'000ull, 40ull * 1024 * 1024 * 1024};
  given.facts.firmware = sysinfo::Firmware::Uefi;
  // The first value says whether Secure Boot is possible and the second whether it is on. Only the
  // first decides the result: with both false the row fails, while possible but switched off, as
  // set further down, meets the requirement.
  given.facts.secureBoot = sysinfo::SecureBoot{false, false};
  given.facts.tpm = sysinfo::Tpm::Version12;
  form_->CpuCheck().SetFactSource(given);

  Check();
  // One read after one press also shows that setting the source reads nothing by itself.
  EXPECT_EQ(given.reads, 1);
  const Rows expected = {
      {L"64-Bit-Prozessor", L"erfüllt", L"x64-Prozessor; Windows selbst ist 32-Bit (x86)"},
      {L"Prozessorkerne", L"erfüllt", L"4 Kerne, 8 logische Prozessoren"},
      {L"Taktfrequenz", L"erfüllt", L"3600 MHz"},
      {L"SSE4.2 und POPCNT", L"erfüllt", L"beide vorhanden"},
      {L"Arbeitsspeicher", L"erfüllt", L"16,0 GB"},
      {L"Systemlaufwerk", L"erfüllt", L"C: auf Datenträger mit 64,0 GB"},
      {L"UEFI-Start", L"erfüllt", L"UEFI"},
      {L"Sicherer Start", L"nicht erfüllt", L"nicht möglich"},
      {L"TPM 2.0", L"nicht erfüllt", L"TPM 1.2"},
      kGraphicsRow,
      {L"Prozessormodell", L"nicht geprüft", L"Microsofts Liste unterstützter Prozessoren wird nicht herangezogen"},
  };
  EXPECT_EQ(ListRows(), expected);
  EXPECT_EQ(Summary(), L"Nicht erfüllt: Sicherer Start, TPM 2.0");

  given.facts.secureBoot = sysinfo::SecureBoot{true, false};  // can, but is off
  given.facts.tpm = sysinfo::Tpm::Version20;
  Check();
  EXPECT_EQ(given.reads, 2);
  EXPECT_EQ(ListRows()[7], (std::vector<std::wstring>{L"Sicherer Start", L"erfüllt", L"möglich, derzeit aus"}));
  EXPECT_EQ(ListRows()[8], (std::vector<std::wstring>{L"TPM 2.0", L"erfüllt", L"TPM 2.0"}));
  EXPECT_EQ(Summary(), L"Windows 11 kann auf diesem PC installiert werden (Grafik und Bildschirm nicht geprüft).");

  // The first value is SSE4.2 and the second POPCNT. One of them missing is enough to fail the
  // row, and the value column names the one that is missing.
  given.facts.instructions = sysinfo::Instructions{false, true};
  // A fact that could not be read brings its own reason, which the row shows in place of a value.
  // Here it also tests the ranking: the summary below speaks of the processor alone and does not
  // mention the unreadable TPM.
  given.facts.tpm = sysinfo::Unreadable{L"TPM-Basisdienste (tbs.dll) fehlen"};
  Check();
  EXPECT_EQ(ListRows()[3], (std::vector<std::wstring>{L"SSE4.2 und POPCNT", L"nicht erfüllt", L"SSE4.2 fehlt"}));
  EXPECT_EQ(ListRows()[8],
            (std::vector<std::wstring>{L"TPM 2.0", L"nicht feststellbar", L"TPM-Basisdienste (tbs.dll) fehlen"}));
  EXPECT_EQ(Summary(), L"Windows 11 (ab 24H2) startet auf diesem Prozessor nicht: SSE4.2 oder POPCNT fehlt.");
}

}  // namespace
