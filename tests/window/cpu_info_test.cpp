// The CPU-Info window with the real processor under Wine, and with a source of our own.
#include <richedit.h>

#include "app/tools_page.h"
#include "sysinfo/processor_info.h"
#include "window/form_fixture.h"

namespace {

using testing_support::FormTest;
using testing_support::Pump;

class CpuInfoTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    MakeForm();
    ShowForm();
  }
  std::vector<std::wstring> Lines() { return cpuInfo_->reInfo().Lines(); }
  std::wstring ValueOf(const std::wstring& name) {
    // A line is two blanks, the name, a colon, a tab and the value, so the value starts at the
    // name's length plus 4: for "SSE" at position 7. A property that is not listed gives
    // "<missing>", which differs from the "(none)" of an empty one.
    for (const std::wstring& line : Lines())
      if (line.rfind(L"  " + name + L":\t", 0) == 0) return line.substr(name.size() + 4);
    return L"<missing>";
  }
};

TEST_F(CpuInfoTest, ListsTheHeadingAndTheProcessorsTwentyEightProperties) {
  cpuInfo_->Fill(sysinfo::ComputerInfo());
  const auto lines = Lines();
  // One heading and 28 properties.
  ASSERT_EQ(lines.size(), 29u);
  EXPECT_EQ(lines[0], L"CPU:");
  EXPECT_EQ(std::count(lines.begin(), lines.end(), L"CPU:"), 1);
  EXPECT_EQ(lines[1].rfind(L"  CPUType:\t", 0), 0u);
  EXPECT_EQ(lines[28].rfind(L"  _3DNow:\t", 0), 0u);
  for (size_t i = 1; i < lines.size(); ++i) EXPECT_EQ(lines[i].rfind(L"  ", 0), 0u) << i;
  for (const wchar_t* hidden : {L"Tag", L"ReadOnly", L"AboutJVCL", L"Category", L"OnDeviceAdded"})
    EXPECT_EQ(ValueOf(hidden), L"<missing>") << testing::PrintToString(std::wstring(hidden));
  // The real processor under Wine.
  EXPECT_NE((L"," + ValueOf(L"SSE") + L",").find(L",sse2,"), std::wstring::npos) << testing::PrintToString(ValueOf(L"SSE"));
  // The names are joined by bare commas. The search above relies on that: with a comma put at both
  // ends, ",sse2," matches a whole name and not part of a longer one.
  EXPECT_EQ(ValueOf(L"SSE").find(L' '), std::wstring::npos);
  EXPECT_EQ(ValueOf(L"Is64Bits"), L"True");
  EXPECT_EQ(ValueOf(L"HasInstruction"), L"True");
  EXPECT_NE(ValueOf(L"VendorIDString"), L"(none)");

  cpuInfo_->Fill(sysinfo::ComputerInfo());
  EXPECT_EQ(Lines().size(), 29u) << "a second show clears the box first";
  // Starting from -1 shows that the control really filled the range in. Both ends at 0 mean no
  // selection, with the caret at the start of the listing.
  CHARRANGE caret{-1, -1};
  SendMessageW(cpuInfo_->reInfo().Handle(), EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&caret));
  EXPECT_EQ(caret.cpMin, 0);
  EXPECT_EQ(caret.cpMax, 0);

  // The box is read-only: typing over a selection changes nothing; the next show writes the
  // listing anew all the same.
  const HWND box = cpuInfo_->reInfo().Handle();
  const std::wstring shown = cpuInfo_->reInfo().Text();
  // The range 0 to -1 selects the whole text, so the typed letter would replace all of it in a box
  // that can be edited.
  SendMessageW(box, EM_SETSEL, 0, -1);
  SendMessageW(box, WM_CHAR, L'x', 0);
  EXPECT_EQ(cpuInfo_->reInfo().Text(), shown);
  cpuInfo_->Fill(sysinfo::ComputerInfo());
  EXPECT_EQ(cpuInfo_->reInfo().Text(), shown);
}

TEST_F(CpuInfoTest, EmptyValuesShowNoneAndOnlyCpuIsEntered) {
  auto cpu = std::make_shared<sysinfo::PropertyObject>();
  // The property gets a name and no text, the plain case of an empty value.
  sysinfo::Property name;
  name.name = L"Name";
  sysinfo::Property sse;
  sse.name = L"SSE";
  sse.kind = sysinfo::PropertyKind::Set;
  // The names say which elements the set could hold. None is marked as present, so the value is
  // empty.
  sse.elementNames = {L"sse", L"sse2"};
  cpu->properties = {name, sse};
  auto lowerCpu = std::make_shared<sysinfo::PropertyObject>();
  sysinfo::Property secret;
  secret.name = L"Secret";
  secret.text = L"x";
  lowerCpu->properties = {secret};
  sysinfo::PropertyObject top;
  sysinfo::Property a, b;
  a.name = L"cpu";
  a.kind = sysinfo::PropertyKind::Object;
  a.object = lowerCpu;
  b.name = L"CPU";
  b.kind = sysinfo::PropertyKind::Object;
  b.object = cpu;
  // The lower-case entry stands first, so a lookup that ignored case would come upon it and show
  // "Secret".
  top.properties = {a, b};
  cpuInfo_->Fill(top);
  EXPECT_EQ(Lines(), (std::vector<std::wstring>{L"CPU:", L"  Name:\t(none)", L"  SSE:\t(none)"}));
}

TEST_F(CpuInfoTest, CpuCheckShowsTheWindowModallyUntilSchliessen) {
  bool sawModal = false, mainDisabled = false;
  size_t lines = 0;
  // The click below returns after the modal window has closed, so this callback has to look at the
  // window and close it from inside the modal loop.
  testing_support::AfterMilliseconds(300, [&] {
    sawModal = cpuInfo_->Modal() && IsWindowVisible(cpuInfo_->Handle());
    mainDisabled = !IsWindowEnabled(form_->Handle());
    lines = Lines().size();
    SendMessageW(cpuInfo_->Controls().Get<ui::Button>(L"btnExit").Handle(), BM_CLICK, 0, 0);
  });
  SendMessageW(Get<ui::Button>(L"btnCPUCheck").Handle(), BM_CLICK, 0, 0);
  Pump();
  EXPECT_TRUE(sawModal);
  EXPECT_TRUE(mainDisabled);
  EXPECT_EQ(lines, 29u);
  // Closing hides the window without destroying it, so its caption and size can still be read
  // below.
  EXPECT_FALSE(IsWindowVisible(cpuInfo_->Handle()));
  EXPECT_TRUE(IsWindowEnabled(form_->Handle()));
  wchar_t caption[32] = {};
  GetWindowTextW(cpuInfo_->Handle(), caption, 32);
  EXPECT_STREQ(caption, L"CPU-Info");
  RECT client{};
  GetClientRect(cpuInfo_->Handle(), &client);
  EXPECT_EQ(client.right, 481);
  EXPECT_EQ(client.bottom, 296);
}

}  // namespace
