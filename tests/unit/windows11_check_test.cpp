#include "sysinfo/windows11_check.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace sysinfo;

constexpr unsigned long long kGB = 1024ull * 1024 * 1024;

// A PC that meets every requirement exactly at its limit.
Windows11Facts AtTheLimits() {
  Windows11Facts facts;
  facts.architecture = Architecture::X64;
  facts.cores = CoreCount{2, 2};
  facts.ratedMegahertz = 1000u;
  facts.instructions = Instructions{true, true};
  facts.installedMemoryKb = 4ull * 1024 * 1024;
  facts.systemDrive = SystemDrive{L"C:", 64 * kGB};
  facts.firmware = Firmware::Uefi;
  facts.secureBootOn = true;
  facts.tpm = Tpm::Version20;
  return facts;
}

const wchar_t* const kRequirements[] = {L"64-Bit-Prozessor", L"Prozessorkerne", L"Taktfrequenz",
                                        L"SSE4.2 und POPCNT", L"Arbeitsspeicher", L"Systemlaufwerk",
                                        L"UEFI-Start",       L"Sicherer Start", L"TPM 2.0"};

TEST(Windows11Check, AtEveryLimitEachRequirementIsMetAndWindows11CanBeInstalled) {
  const Windows11Report report = EvaluateWindows11(AtTheLimits());
  ASSERT_EQ(report.rows.size(), std::size(kRequirements));
  const wchar_t* const values[] = {L"x64",    L"2 Kerne, 2 logische Prozessoren", L"1000 MHz", L"beide vorhanden",
                                   L"4,0 GB", L"C: 64,0 GB",                      L"UEFI",     L"an",
                                   L"TPM 2.0"};
  for (size_t i = 0; i < report.rows.size(); ++i) {
    EXPECT_EQ(report.rows[i].requirement, kRequirements[i]);
    EXPECT_EQ(report.rows[i].outcome, Outcome::Met) << i;
    EXPECT_EQ(report.rows[i].value, values[i]);
  }
  EXPECT_EQ(report.summary, L"Windows 11 kann auf diesem PC installiert werden.");
}

// One fact changed from the limits, and what its row then says.
struct Case {
  const wchar_t* requirement;
  std::function<void(Windows11Facts&)> change;
  Outcome outcome;
  const wchar_t* value;
  const wchar_t* firmwareToo = nullptr;  // the Secure Boot cases that change the firmware too: its row's value
};

const Case kCases[] = {
    {L"64-Bit-Prozessor", [](Windows11Facts& f) { f.architecture = Architecture::Arm64; }, Outcome::Met, L"ARM64"},
    {L"64-Bit-Prozessor", [](Windows11Facts& f) { f.architecture = Architecture::X86; }, Outcome::NotMet,
     L"x86 (32 Bit)"},
    {L"64-Bit-Prozessor", [](Windows11Facts& f) { f.architecture = Architecture::Arm; }, Outcome::NotMet,
     L"ARM (32 Bit)"},
    {L"64-Bit-Prozessor", [](Windows11Facts& f) { f.architecture = Architecture::Ia64; }, Outcome::NotMet, L"Itanium"},
    {L"Prozessorkerne", [](Windows11Facts& f) { f.cores = CoreCount{1, 1}; }, Outcome::NotMet,
     L"1 Kern, 1 logischer Prozessor"},
    {L"Prozessorkerne", [](Windows11Facts& f) { f.cores = CoreCount{1, 2}; }, Outcome::NotMet,
     L"1 Kern, 2 logische Prozessoren"},
    {L"Taktfrequenz", [](Windows11Facts& f) { f.ratedMegahertz = 999u; }, Outcome::NotMet, L"999 MHz"},
    {L"SSE4.2 und POPCNT", [](Windows11Facts& f) { f.instructions = Instructions{true, false}; }, Outcome::NotMet,
     L"POPCNT fehlt"},
    {L"SSE4.2 und POPCNT", [](Windows11Facts& f) { f.instructions = Instructions{false, true}; }, Outcome::NotMet,
     L"SSE4.2 fehlt"},
    {L"SSE4.2 und POPCNT", [](Windows11Facts& f) { f.instructions = Instructions{false, false}; }, Outcome::NotMet,
     L"SSE4.2 und POPCNT fehlen"},
    {L"Arbeitsspeicher", [](Windows11Facts& f) { f.installedMemoryKb = 4ull * 1024 * 1024 - 1; }, Outcome::NotMet,
     L"3,9 GB"},
    {L"Arbeitsspeicher", [](Windows11Facts& f) { f.installedMemoryKb = 3993600ull; }, Outcome::NotMet, L"3,8 GB"},
    {L"Systemlaufwerk", [](Windows11Facts& f) { f.systemDrive = SystemDrive{L"D:", 64 * kGB - 1}; }, Outcome::NotMet,
     L"D: 63,9 GB"},
    {L"Systemlaufwerk", [](Windows11Facts& f) { f.systemDrive = SystemDrive{L"C:", 64'000'000'000ull}; },
     Outcome::NotMet, L"C: 59,6 GB"},
    {L"UEFI-Start", [](Windows11Facts& f) { f.firmware = Firmware::Bios; }, Outcome::NotMet, L"BIOS (Legacy)"},
    {L"Sicherer Start", [](Windows11Facts& f) { f.secureBootOn = false; }, Outcome::NotMet, L"aus"},
    {L"Sicherer Start",
     [](Windows11Facts& f) {
       f.firmware = Firmware::Bios;
       f.secureBootOn = Unreadable{L"Zustand nicht lesbar"};
     },
     Outcome::NotMet, L"aus (ohne UEFI nicht möglich)", L"BIOS (Legacy)"},
    {L"Sicherer Start",
     [](Windows11Facts& f) {
       f.firmware = Unreadable{L"GetFirmwareType fehlt"};
       f.secureBootOn = Unreadable{L"Zustand nicht lesbar (Status 0xC0000003)"};
     },
     Outcome::Unknown, L"Zustand nicht lesbar (Status 0xC0000003)", L"GetFirmwareType fehlt"},
    {L"TPM 2.0", [](Windows11Facts& f) { f.tpm = Tpm::Version12; }, Outcome::NotMet, L"TPM 1.2"},
    {L"TPM 2.0", [](Windows11Facts& f) { f.tpm = Tpm::None; }, Outcome::NotMet, L"kein TPM gefunden"},
    {L"TPM 2.0", [](Windows11Facts& f) { f.tpm = Unreadable{L"tbs.dll fehlt"}; }, Outcome::Unknown, L"tbs.dll fehlt"},
    {L"Taktfrequenz", [](Windows11Facts& f) { f.ratedMegahertz = Unreadable{L"NtPowerInformation fehlt"}; },
     Outcome::Unknown, L"NtPowerInformation fehlt"},
};

TEST(Windows11Check, EachRequirementJustPastItsLimitAndEachUnreadableFact) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.requirement) + L": " + c.value));
    Windows11Facts facts = AtTheLimits();
    c.change(facts);
    const Windows11Report report = EvaluateWindows11(facts);
    ASSERT_EQ(report.rows.size(), std::size(kRequirements));
    for (const RequirementRow& row : report.rows) {
      if (c.firmwareToo && row.requirement == L"UEFI-Start") {
        EXPECT_EQ(row.value, c.firmwareToo);
        continue;
      }
      if (row.requirement != c.requirement) {
        EXPECT_EQ(row.outcome, Outcome::Met) << "only the changed fact's row changes";
        continue;
      }
      EXPECT_EQ(row.outcome, c.outcome);
      EXPECT_EQ(row.value, c.value);
    }
  }
}

TEST(Windows11Check, EveryFactUnreadableGivesItsReasonNeverAValue) {
  Windows11Facts facts;
  facts.architecture = Unreadable{L"a"};
  facts.cores = Unreadable{L"b"};
  facts.ratedMegahertz = Unreadable{L"c"};
  facts.instructions = Unreadable{L"d"};
  facts.installedMemoryKb = Unreadable{L"e"};
  facts.systemDrive = Unreadable{L"f"};
  facts.firmware = Unreadable{L"g"};
  facts.secureBootOn = Unreadable{L"h"};
  facts.tpm = Unreadable{L"i"};
  const Windows11Report report = EvaluateWindows11(facts);
  ASSERT_EQ(report.rows.size(), 9u);
  for (size_t i = 0; i < report.rows.size(); ++i) {
    EXPECT_EQ(report.rows[i].outcome, Outcome::Unknown);
    EXPECT_EQ(report.rows[i].value, std::wstring(1, static_cast<wchar_t>(L'a' + i)));
  }
  EXPECT_EQ(report.summary,
            L"Nicht alles ließ sich prüfen: 64-Bit-Prozessor, Prozessorkerne, Taktfrequenz, SSE4.2 und POPCNT, "
            L"Arbeitsspeicher, Systemlaufwerk, UEFI-Start, Sicherer Start, TPM 2.0");
}

TEST(Windows11Check, TheSummaryNamesWhatFailsOrWhatCouldNotBeChecked) {
  const struct {
    std::function<void(Windows11Facts&)> change;
    const wchar_t* summary;
  } cases[] = {
      {[](Windows11Facts&) {}, L"Windows 11 kann auf diesem PC installiert werden."},
      {[](Windows11Facts& f) { f.instructions = Instructions{true, false}; },
       L"Windows 11 (ab 24H2) startet auf diesem Prozessor nicht: SSE4.2 oder POPCNT fehlt."},
      // The processor's instructions win over every other failure and every unknown.
      {[](Windows11Facts& f) {
         f.instructions = Instructions{false, true};
         f.installedMemoryKb = 2ull * 1024 * 1024;
         f.tpm = Unreadable{L"tbs.dll fehlt"};
       },
       L"Windows 11 (ab 24H2) startet auf diesem Prozessor nicht: SSE4.2 oder POPCNT fehlt."},
      {[](Windows11Facts& f) { f.cores = CoreCount{1, 1}; }, L"Nicht erfüllt: Prozessorkerne"},
      {[](Windows11Facts& f) {
         f.secureBootOn = false;
         f.tpm = Tpm::Version12;
         f.installedMemoryKb = 4ull * 1024 * 1024 - 1;
       },
       L"Nicht erfüllt: Arbeitsspeicher, Sicherer Start, TPM 2.0"},
      // A known failure settles it even where other facts are unknown.
      {[](Windows11Facts& f) {
         f.firmware = Firmware::Bios;
         f.secureBootOn = Unreadable{L"x"};
         f.tpm = Unreadable{L"tbs.dll fehlt"};
       },
       L"Nicht erfüllt: UEFI-Start, Sicherer Start"},
      {[](Windows11Facts& f) {
         f.firmware = Unreadable{L"GetFirmwareType fehlt"};
         f.secureBootOn = Unreadable{L"x"};
         f.tpm = Unreadable{L"tbs.dll fehlt"};
       },
       L"Nicht alles ließ sich prüfen: UEFI-Start, Sicherer Start, TPM 2.0"},
      // Unknown instructions are not a failure of the processor.
      {[](Windows11Facts& f) { f.instructions = Unreadable{L"kein CPUID"}; },
       L"Nicht alles ließ sich prüfen: SSE4.2 und POPCNT"},
  };
  for (const auto& c : cases) {
    Windows11Facts facts = AtTheLimits();
    c.change(facts);
    EXPECT_EQ(EvaluateWindows11(facts).summary, c.summary);
  }
}

TEST(Windows11Check, OutcomeTextsAndGigabytesRoundedDown) {
  EXPECT_STREQ(OutcomeText(Outcome::Met), L"erfüllt");
  EXPECT_STREQ(OutcomeText(Outcome::NotMet), L"nicht erfüllt");
  EXPECT_STREQ(OutcomeText(Outcome::Unknown), L"nicht feststellbar");
  const struct {
    unsigned long long bytes;
    const wchar_t* text;
  } cases[] = {{0, L"0,0 GB"},
               {kGB / 10 - 1, L"0,0 GB"},
               {kGB / 10 + 1, L"0,1 GB"},
               {4 * kGB - 1, L"3,9 GB"},
               {4 * kGB, L"4,0 GB"},
               {256 * kGB + kGB / 2, L"256,5 GB"},
               {~0ull, L"17179869183,9 GB"}};
  for (const auto& c : cases) EXPECT_EQ(Gigabytes(c.bytes), c.text) << c.bytes;
}

}  // namespace
