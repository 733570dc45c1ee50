/*
 * Builds Windows 11 facts by hand, lets EvaluateWindows11 judge them and compares the rows and the
 * summary with the German texts a user reads. AtTheLimits supplies a PC that just passes; the
 * table-driven tests copy it and change a few facts, so a difference in the report comes from that
 * change. kRequirements fixes the order of the rows: two tests reach rows by index, while the case
 * table finds them by name. A fact can hold Unreadable with a reason in place of its value, and
 * that reason is expected in the row. The last test covers the texts for outcomes and sizes on
 * their own.
 */
#include "sysinfo/windows11_check.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace sysinfo;

// The binary and the decimal unit lie about 7 percent apart, enough to decide the disk check: 59 *
// kGB is 63,350,767,616 bytes, which is 63.3 decimal gigabytes and still below 64.
constexpr unsigned long long kGB = 1024ull * 1024 * 1024;
constexpr unsigned long long kDecimalGB = 1'000'000'000ull;

// A PC that meets every requirement exactly at its limit: its disk holds 64 × 10⁹ bytes, its
// Windows partition less, and Secure Boot can be switched on but is off.
Windows11Facts AtTheLimits() {
  Windows11Facts facts;
  facts.architecture = Architecture::X64;
  facts.processorLongMode = true;
  // Cores come first, logical processors second; the single-core cases below fail even with two
  // logical processors.
  facts.cores = CoreCount{2, 2};
  facts.ratedMegahertz = 1000u;
  facts.instructions = Instructions{true, true};
  // Counted in kilobytes, unlike the drive sizes: 4 × 1024 × 1024 KB are 4 GiB, so one less is
  // already too little.
  facts.installedMemoryKb = 4ull * 1024 * 1024;
  // The disk's size comes before the partition's. The partition is kept below 64 × 10⁹ bytes, so
  // this row passes only if the disk is what gets judged.
  facts.systemDrive = SystemDrive{L"C:", 64 * kDecimalGB, 63 * kDecimalGB};
  facts.firmware = Firmware::Uefi;
  // The first flag says that Secure Boot is possible, the second that it is on. Only the first
  // decides the outcome; the second changes the text.
  facts.secureBoot = SecureBoot{true, false};
  facts.tpm = Tpm::Version20;
  return facts;
}

// The order here is the order of the report's rows and of the names in the summary. The tests
// compare by index and by exact text, so a new or moved requirement must be changed here too.
const wchar_t* const kRequirements[] = {L"64-Bit-Prozessor", L"Prozessorkerne", L"Taktfrequenz",
                                        L"SSE4.2 und POPCNT", L"Arbeitsspeicher", L"Systemlaufwerk",
                                        L"UEFI-Start",       L"Sicherer Start", L"TPM 2.0",
                                        L"Grafik und Bildschirm"};
// Works as a bound for indexes only while the unchecked requirement stays last: ten names give 9,
// so rows 0 to 8 have a checked outcome and row 9 has NotChecked.
constexpr size_t kChecked = std::size(kRequirements) - 1;  // graphics and display are named, not checked

TEST(Windows11Check, AtEveryLimitEachRequirementIsMetAndWindows11CanBeInstalled) {
  const Windows11Report report = EvaluateWindows11(AtTheLimits());
  // ASSERT rather than EXPECT, because the loop below indexes values and kRequirements by the
  // report's row count and would run past their ends if there were more rows.
  ASSERT_EQ(report.rows.size(), std::size(kRequirements));
  const wchar_t* const values[] = {L"x64",
                                   L"2 Kerne, 2 logische Prozessoren",
                                   L"1000 MHz",
                                   L"beide vorhanden",
                                   L"4,0 GB",
                                   L"C: auf Datenträger mit 64,0 GB",
                                   L"UEFI",
                                   L"möglich, derzeit aus",
                                   L"TPM 2.0",
                                   L"DirectX 12 mit WDDM 2.0; Bildschirm ab 720p und 9 Zoll"};
  for (size_t i = 0; i < report.rows.size(); ++i) {
    EXPECT_EQ(report.rows[i].requirement, kRequirements[i]);
    EXPECT_EQ(report.rows[i].outcome, i < kChecked ? Outcome::Met : Outcome::NotChecked) << i;
    EXPECT_EQ(report.rows[i].value, values[i]);
  }
  EXPECT_EQ(report.summary,
            L"Windows 11 kann auf diesem PC installiert werden (Grafik und Bildschirm nicht geprüft).");
}

// One fact changed from the limits, and what its row then says.
struct Case {
  // Must equal a row's name exactly: the row found by it is compared with outcome and value, while
  // other checked rows have to stay Met.
  const wchar_t* requirement;
  // Runs on a fresh copy of the limits, so a case never sees what an earlier one changed.
  std::function<void(Windows11Facts&)> change;
  Outcome outcome;
  const wchar_t* value;
  const wchar_t* firmwareToo = nullptr;  // the Secure Boot cases that change the firmware too: its row's value
};

// Where a limit is a number, the cases sit right beside it. Memory of 4,194,303 KB is one short of
// 4 GiB and shows 3,9 GB, since sizes are cut and not rounded; rounding would show 4,0 GB beside a
// failed requirement. A partition standing in for its disk is held to the same limit: 60 GiB are
// 64.4 × 10⁹ bytes and pass, one byte below 64 × 10⁹ fails.
const Case kCases[] = {
    {L"64-Bit-Prozessor", [](Windows11Facts& f) { f.architecture = Architecture::Arm64; }, Outcome::Met, L"ARM64"},
    // A 64-bit processor running 32-bit Windows can take Windows 11; a 32-bit one cannot.
    {L"64-Bit-Prozessor", [](Windows11Facts& f) { f.architecture = Architecture::X86; }, Outcome::Met,
     L"x64-Prozessor; Windows selbst ist 32-Bit (x86)"},
    {L"64-Bit-Prozessor",
     [](Windows11Facts& f) {
       // The architecture describes the running Windows, so X86 alone does not settle the row.
       // Only then does processorLongMode decide: true gives Met, false NotMet, and an unreadable
       // one Unknown.
       f.architecture = Architecture::X86;
       f.processorLongMode = false;
     },
     Outcome::NotMet, L"x86 (32 Bit)"},
    {L"64-Bit-Prozessor",
     [](Windows11Facts& f) {
       f.architecture = Architecture::X86;
       // Here the reason is set into a longer text, since the row can still tell that Windows
       // itself is 32-bit.
       f.processorLongMode = Unreadable{L"kein CPUID"};
     },
     Outcome::Unknown, L"Windows ist 32-Bit; Prozessor: kein CPUID"},
    // The processor alone does not help 64-bit Windows.
    {L"64-Bit-Prozessor", [](Windows11Facts& f) { f.processorLongMode = false; }, Outcome::Met, L"x64"},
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
    // The disk counts, in 10⁹ bytes: 59 GiB are 63.3 × 10⁹ bytes, one byte short of 64 × 10⁹ fails.
    {L"Systemlaufwerk", [](Windows11Facts& f) { f.systemDrive = SystemDrive{L"C:", 59 * kGB, 59 * kGB}; },
     Outcome::NotMet, L"C: auf Datenträger mit 63,3 GB"},
    {L"Systemlaufwerk", [](Windows11Facts& f) { f.systemDrive = SystemDrive{L"D:", 64 * kDecimalGB - 1, 1}; },
     Outcome::NotMet, L"D: auf Datenträger mit 63,9 GB"},
    {L"Systemlaufwerk", [](Windows11Facts& f) { f.systemDrive = SystemDrive{L"C:", 2000 * kDecimalGB, 60 * kGB}; },
     Outcome::Met, L"C: auf Datenträger mit 2000,0 GB"},
    // Where the disk cannot be read, its partition stands in, and the value says so.
    {L"Systemlaufwerk", [](Windows11Facts& f) { f.systemDrive = SystemDrive{L"C:", std::nullopt, 60 * kGB}; },
     Outcome::Met, L"C: 64,4 GB (Größe der Partition; Datenträger nicht lesbar)"},
    {L"Systemlaufwerk",
     [](Windows11Facts& f) { f.systemDrive = SystemDrive{L"C:", std::nullopt, 64 * kDecimalGB - 1}; },
     Outcome::NotMet, L"C: 63,9 GB (Größe der Partition; Datenträger nicht lesbar)"},
    {L"UEFI-Start", [](Windows11Facts& f) { f.firmware = Firmware::Bios; }, Outcome::NotMet, L"BIOS (Legacy)"},
    // Capable is what Windows 11 asks for; only a PC that cannot do it fails.
    {L"Sicherer Start", [](Windows11Facts& f) { f.secureBoot = SecureBoot{true, true}; }, Outcome::Met, L"an"},
    {L"Sicherer Start", [](Windows11Facts& f) { f.secureBoot = SecureBoot{false, false}; }, Outcome::NotMet,
     L"nicht möglich"},
    {L"Sicherer Start",
     [](Windows11Facts& f) {
       // A BIOS start settles Secure Boot by itself: the row fails although its own state is
       // unreadable, and the reason for that is not shown.
       f.firmware = Firmware::Bios;
       f.secureBoot = Unreadable{L"Zustand nicht lesbar"};
     },
     Outcome::NotMet, L"aus (ohne UEFI nicht möglich)", L"BIOS (Legacy)"},
    {L"Sicherer Start",
     [](Windows11Facts& f) {
       // With the firmware unknown as well, nothing rules Secure Boot out, so the row is Unknown
       // and shows its own reason, not the firmware's.
       f.firmware = Unreadable{L"GetFirmwareType fehlt"};
       f.secureBoot = Unreadable{L"Zustand nicht lesbar (Status 0xC0000003)"};
     },
     Outcome::Unknown, L"Zustand nicht lesbar (Status 0xC0000003)", L"GetFirmwareType fehlt"},
    {L"TPM 2.0", [](Windows11Facts& f) { f.tpm = Tpm::Version12; }, Outcome::NotMet, L"TPM 1.2"},
    {L"TPM 2.0", [](Windows11Facts& f) { f.tpm = Tpm::None; }, Outcome::NotMet, L"kein TPM gefunden"},
    {L"TPM 2.0", [](Windows11Facts& f) { f.tpm = Unreadable{L"tbs.dll fehlt"}; }, Outcome::Unknown, L"tbs.dll fehlt"},
    {L"Taktfrequenz", [](Windows11Facts& f) { f.ratedMegahertz = Unreadable{L"NtPowerInformation fehlt"}; },
     Outcome::Unknown, L"NtPowerInformation fehlt"},
};

// Each case is checked in two directions: the named row must show the expected outcome and text,
// and the remaining checked rows must still be Met, so a fact that leaks into a neighbouring row
// is caught.
TEST(Windows11Check, EachRequirementJustPastItsLimitAndEachUnreadableFact) {
  for (const Case& c : kCases) {
    // Names the case in each failure message of this round. The first operand has to be a
    // std::wstring, as two plain character pointers cannot be joined with +.
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.requirement) + L": " + c.value));
    Windows11Facts facts = AtTheLimits();
    c.change(facts);
    const Windows11Report report = EvaluateWindows11(facts);
    ASSERT_EQ(report.rows.size(), std::size(kRequirements));
    for (const RequirementRow& row : report.rows) {
      // Has to come before the next test, which would demand Met from the firmware row that the
      // case changed on purpose. Only its text is compared here; its outcome has cases of its own.
      if (c.firmwareToo && row.requirement == L"UEFI-Start") {
        EXPECT_EQ(row.value, c.firmwareToo);
        continue;
      }
      if (row.requirement != c.requirement) {
        // This row is NotChecked whatever the facts are, so the demand for Met below cannot apply
        // to it.
        if (row.requirement == L"Grafik und Bildschirm") continue;
        EXPECT_EQ(row.outcome, Outcome::Met) << "only the changed fact's row changes";
        continue;
      }
      EXPECT_EQ(row.outcome, c.outcome);
      EXPECT_EQ(row.value, c.value);
    }
  }
}

// The reasons are the letters a to i in the order of the rows, so a reason that lands in the wrong
// row shows up at once.
TEST(Windows11Check, EveryFactUnreadableGivesItsReasonNeverAValue) {
  Windows11Facts facts;
  facts.architecture = Unreadable{L"a"};
  // Has no letter because it has no row of its own. If it were consulted here, its text would turn
  // up in row 0, which must read just "a".
  facts.processorLongMode = Unreadable{L"never asked when Windows itself cannot be read"};
  facts.cores = Unreadable{L"b"};
  facts.ratedMegahertz = Unreadable{L"c"};
  facts.instructions = Unreadable{L"d"};
  facts.installedMemoryKb = Unreadable{L"e"};
  facts.systemDrive = Unreadable{L"f"};
  facts.firmware = Unreadable{L"g"};
  facts.secureBoot = Unreadable{L"h"};
  facts.tpm = Unreadable{L"i"};
  const Windows11Report report = EvaluateWindows11(facts);
  ASSERT_EQ(report.rows.size(), std::size(kRequirements));
  for (size_t i = 0; i < kChecked; ++i) {
    EXPECT_EQ(report.rows[i].outcome, Outcome::Unknown);
    // Row 0 expects "a" and row 8 expects "i". The cast is needed because adding a size_t to a
    // wide character gives a size_t.
    EXPECT_EQ(report.rows[i].value, std::wstring(1, static_cast<wchar_t>(L'a' + i)));
  }
  EXPECT_EQ(report.summary,
            L"Nicht alles ließ sich prüfen: 64-Bit-Prozessor, Prozessorkerne, Taktfrequenz, SSE4.2 und POPCNT, "
            L"Arbeitsspeicher, Systemlaufwerk, UEFI-Start, Sicherer Start, TPM 2.0");
}

// Pins the order in which the summary is chosen: missing processor instructions first, then the
// list of failed requirements, then the list of unknown ones, and the good news only when neither
// list has an entry.
TEST(Windows11Check, TheSummaryNamesWhatFailsOrWhatCouldNotBeChecked) {
  const struct {
    std::function<void(Windows11Facts&)> change;
    const wchar_t* summary;
  } cases[] = {
      {[](Windows11Facts&) {}, L"Windows 11 kann auf diesem PC installiert werden (Grafik und Bildschirm nicht geprüft)."},
      {[](Windows11Facts& f) { f.instructions = Instructions{true, false}; },
       L"Windows 11 (ab 24H2) startet auf diesem Prozessor nicht: SSE4.2 oder POPCNT fehlt."},
      // The processor's instructions win over every other failure and every unknown.
      {[](Windows11Facts& f) {
         // Memory fails and the TPM is unknown as well, yet the summary mentions neither.
         f.instructions = Instructions{false, true};
         f.installedMemoryKb = 2ull * 1024 * 1024;
         f.tpm = Unreadable{L"tbs.dll fehlt"};
       },
       L"Windows 11 (ab 24H2) startet auf diesem Prozessor nicht: SSE4.2 oder POPCNT fehlt."},
      {[](Windows11Facts& f) { f.cores = CoreCount{1, 1}; }, L"Nicht erfüllt: Prozessorkerne"},
      {[](Windows11Facts& f) {
         // Set in another order than the rows have, to show that the summary follows the rows:
         // memory is changed last here but named first.
         f.secureBoot = SecureBoot{false, false};
         f.tpm = Tpm::Version12;
         f.installedMemoryKb = 4ull * 1024 * 1024 - 1;
       },
       L"Nicht erfüllt: Arbeitsspeicher, Sicherer Start, TPM 2.0"},
      // A known failure settles it even where other facts are unknown.
      {[](Windows11Facts& f) {
         // Secure Boot is listed as failed although it is unreadable, because the BIOS start
         // decides it. The unknown TPM is left out, as failures and unknowns are not mixed in one
         // summary.
         f.firmware = Firmware::Bios;
         f.secureBoot = Unreadable{L"x"};
         f.tpm = Unreadable{L"tbs.dll fehlt"};
       },
       L"Nicht erfüllt: UEFI-Start, Sicherer Start"},
      {[](Windows11Facts& f) {
         // The same facts with the firmware unreadable instead: now nothing is known to fail, and
         // all three appear as unknown.
         f.firmware = Unreadable{L"GetFirmwareType fehlt"};
         f.secureBoot = Unreadable{L"x"};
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
  EXPECT_STREQ(OutcomeText(Outcome::NotChecked), L"nicht geprüft");
  // Binary gigabytes with one digit, cut off. A tenth of kGB is 107,374,182.4 bytes, so
  // 107,374,181 still gives 0,0 and 107,374,183 gives 0,1. The largest value, one byte below
  // 17,179,869,184 GB, must come out with its digit; multiplying it by ten before dividing would
  // overflow 64 bits.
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
  // The same cut with 10⁹ as the unit. 59 * kGB gives 63,3 here, the figure the disk case above
  // expects.
  const struct {
    unsigned long long bytes;
    const wchar_t* text;
  } decimal[] = {{0, L"0,0 GB"},
                 {64 * kDecimalGB - 1, L"63,9 GB"},
                 {64 * kDecimalGB, L"64,0 GB"},
                 {59 * kGB, L"63,3 GB"},
                 {~0ull, L"18446744073,7 GB"}};
  for (const auto& c : decimal) EXPECT_EQ(DecimalGigabytes(c.bytes), c.text) << c.bytes;
}

}  // namespace
