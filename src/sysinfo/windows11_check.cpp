/*
 * Judges facts about the PC against the Windows 11 requirements and words the result in German.
 * EvaluateWindows11 has one function per requirement build a row, and Summary then derives the
 * closing sentence from the finished rows. Most row functions go through Check, which turns an
 * unread fact into an Unknown row before any limit is applied. Nothing here asks the system, so
 * the same facts give the same report.
 */
#include "sysinfo/windows11_check.h"

namespace sysinfo {
namespace {

constexpr unsigned long long kGigabyte = 1024ull * 1024 * 1024;
// In KB, the unit of the memory fact: 4,194,304. The drive limit below is in bytes.
constexpr unsigned long long kMinimumMemoryKb = 4ull * 1024 * 1024;  // 4 GB
constexpr unsigned long long kDecimalGigabyte = 1'000'000'000ull;
// Counted in decimal, as disks are sold: 64,000,000,000 bytes are only about 59.6 GB of 1024³
// bytes and would miss a binary limit.
constexpr unsigned long long kMinimumDriveBytes = 64 * kDecimalGigabyte;  // a storage device of 64 GB
constexpr unsigned kMinimumMegahertz = 1000;
constexpr unsigned kMinimumCores = 2;

// Summary finds the instruction row by this text, so row and summary must share the constant.
constexpr const wchar_t* kInstructionsRequirement = L"SSE4.2 und POPCNT";

RequirementRow Met(const wchar_t* requirement, std::wstring value) {
  return {requirement, Outcome::Met, std::move(value)};
}
RequirementRow NotMet(const wchar_t* requirement, std::wstring value) {
  return {requirement, Outcome::NotMet, std::move(value)};
}
RequirementRow Judge(const wchar_t* requirement, bool met, std::wstring value) {
  return {requirement, met ? Outcome::Met : Outcome::NotMet, std::move(value)};
}

// Applies the judgement to a fact that was read; one that was not is unknown, with its reason.
template <class T, class Judgement>
RequirementRow Check(const wchar_t* requirement, const Reading<T>& fact, Judgement judge) {
  // The judgement runs only on a value that exists, so it needs no test of its own; otherwise the
  // reason takes the value's place in the row.
  if (!fact.value) return {requirement, Outcome::Unknown, fact.reason};
  return judge(*fact.value);
}

constexpr const wchar_t* kArchitectureRequirement = L"64-Bit-Prozessor";

// The processor counts, not the Windows that runs on it: a 64-bit processor under 32-bit
// Windows can take Windows 11.
RequirementRow ArchitectureRow(const Reading<Architecture>& windows, const Reading<bool>& longMode) {
  // If the architecture of Windows is unread, the row is Unknown even where longMode has a value.
  // The lambda may hold longMode by reference because Check calls it before returning.
  return Check(kArchitectureRequirement, windows, [&longMode](Architecture architecture) {
    switch (architecture) {
      case Architecture::X64: return Met(kArchitectureRequirement, L"x64");
      case Architecture::Arm64: return Met(kArchitectureRequirement, L"ARM64");
      case Architecture::X86:
        // Only here does the processor's own answer count: x86 Windows says nothing about whether
        // the processor could run 64-bit code.
        if (!longMode.value)
          return RequirementRow{kArchitectureRequirement, Outcome::Unknown,
                                L"Windows ist 32-Bit; Prozessor: " + longMode.reason};
        return *longMode.value ? Met(kArchitectureRequirement, L"x64-Prozessor; Windows selbst ist 32-Bit (x86)")
                               : NotMet(kArchitectureRequirement, L"x86 (32 Bit)");
      case Architecture::Arm: return NotMet(kArchitectureRequirement, L"ARM (32 Bit)");
      case Architecture::Ia64: break;
    }
    return NotMet(kArchitectureRequirement, L"Itanium");
  });
}

RequirementRow CoresRow(const Reading<CoreCount>& fact) {
  return Check(L"Prozessorkerne", fact, [](const CoreCount& count) {
    // Singular and plural are chosen separately for both counts, as in "1 Kern, 2 logische
    // Prozessoren". Only the cores are judged, so that example fails despite two logical
    // processors.
    std::wstring value = std::to_wstring(count.cores) + (count.cores == 1 ? L" Kern, " : L" Kerne, ") +
                         std::to_wstring(count.logicalProcessors) +
                         (count.logicalProcessors == 1 ? L" logischer Prozessor" : L" logische Prozessoren");
    return Judge(L"Prozessorkerne", count.cores >= kMinimumCores, std::move(value));
  });
}

RequirementRow FrequencyRow(const Reading<unsigned>& fact) {
  return Check(L"Taktfrequenz", fact, [](unsigned megahertz) {
    // The limit itself passes: 1000 MHz is met, 999 is not.
    return Judge(L"Taktfrequenz", megahertz >= kMinimumMegahertz, std::to_wstring(megahertz) + L" MHz");
  });
}

RequirementRow InstructionsRow(const Reading<Instructions>& fact) {
  return Check(kInstructionsRequirement, fact, [](const Instructions& has) {
    if (has.sse42 && has.popcnt) return Met(kInstructionsRequirement, L"beide vorhanden");
    if (!has.sse42 && !has.popcnt) return NotMet(kInstructionsRequirement, L"SSE4.2 und POPCNT fehlen");
    // Exactly one of the two is missing at this point, so the one present tells which.
    return NotMet(kInstructionsRequirement, has.sse42 ? L"POPCNT fehlt" : L"SSE4.2 fehlt");
  });
}

RequirementRow MemoryRow(const Reading<unsigned long long>& fact) {
  return Check(L"Arbeitsspeicher", fact, [](unsigned long long kilobytes) {
    // The exact KB are compared and the rounded text is only shown: 4,194,303 KB fail and read
    // "3,9 GB".
    return Judge(L"Arbeitsspeicher", kilobytes >= kMinimumMemoryKb, Gigabytes(kilobytes * 1024));
  });
}

RequirementRow DriveRow(const Reading<SystemDrive>& fact) {
  return Check(L"Systemlaufwerk", fact, [](const SystemDrive& drive) {
    // The whole disk decides when its size is known, so a 50 GB partition on a 256 GB disk passes.
    // The partition is judged only as a substitute, and the text then says so.
    if (drive.diskBytes)
      return Judge(L"Systemlaufwerk", *drive.diskBytes >= kMinimumDriveBytes,
                   drive.drive + L" auf Datenträger mit " + DecimalGigabytes(*drive.diskBytes));
    return Judge(L"Systemlaufwerk", drive.partitionBytes >= kMinimumDriveBytes,
                 drive.drive + L" " + DecimalGigabytes(drive.partitionBytes) +
                     L" (Größe der Partition; Datenträger nicht lesbar)");
  });
}

RequirementRow FirmwareRow(const Reading<Firmware>& fact) {
  return Check(L"UEFI-Start", fact, [](Firmware firmware) {
    return firmware == Firmware::Uefi ? Met(L"UEFI-Start", L"UEFI") : NotMet(L"UEFI-Start", L"BIOS (Legacy)");
  });
}

// Windows 11 asks for a PC that can start with Secure Boot, not for one that does now.
RequirementRow SecureBootRow(const Reading<SecureBoot>& secureBoot, const Reading<Firmware>& firmware) {
  // Without UEFI there is no Secure Boot, even where its state cannot be asked.
  if (!secureBoot.value && firmware.value == Firmware::Bios)
    return NotMet(L"Sicherer Start", L"aus (ohne UEFI nicht möglich)");
  return Check(L"Sicherer Start", secureBoot, [](const SecureBoot& state) {
    // A state of on is enough by itself; capable is looked at only when Secure Boot is off.
    if (state.on) return Met(L"Sicherer Start", L"an");
    return state.capable ? Met(L"Sicherer Start", L"möglich, derzeit aus") : NotMet(L"Sicherer Start", L"nicht möglich");
  });
}

RequirementRow TpmRow(const Reading<Tpm>& fact) {
  return Check(L"TPM 2.0", fact, [](Tpm tpm) {
    switch (tpm) {
      case Tpm::Version20: return Met(L"TPM 2.0", L"TPM 2.0");
      case Tpm::Version12: return NotMet(L"TPM 2.0", L"TPM 1.2");
      case Tpm::None: break;
    }
    return NotMet(L"TPM 2.0", L"kein TPM gefunden");
  });
}

// Joins the names in row order; an empty result means that no row has this outcome, which Summary
// uses as its test.
std::wstring Names(const std::vector<RequirementRow>& rows, Outcome outcome) {
  std::wstring names;
  for (const RequirementRow& row : rows) {
    if (row.outcome != outcome) continue;
    if (!names.empty()) names += L", ";
    names += row.requirement;
  }
  return names;
}

std::wstring Summary(const std::vector<RequirementRow>& rows) {
  // Missing instructions come before every other failure. If memory is too small as well, the
  // sentence names only the processor, and the memory shows just in its row.
  for (const RequirementRow& row : rows)
    if (row.requirement == kInstructionsRequirement && row.outcome == Outcome::NotMet)
      return L"Windows 11 (ab 24H2) startet auf diesem Prozessor nicht: SSE4.2 oder POPCNT fehlt.";
  // Something that is known to fail settles it; what could not be checked matters only otherwise.
  if (const std::wstring failed = Names(rows, Outcome::NotMet); !failed.empty()) return L"Nicht erfüllt: " + failed;
  if (const std::wstring unknown = Names(rows, Outcome::Unknown); !unknown.empty())
    return L"Nicht alles ließ sich prüfen: " + unknown;
  // Reached only when each row is Met or NotChecked.
  return L"Windows 11 kann auf diesem PC installiert werden (Grafik und Bildschirm nicht geprüft).";
}

}  // namespace

const wchar_t* OutcomeText(Outcome outcome) {
  switch (outcome) {
    case Outcome::Met: return L"erfüllt";
    case Outcome::NotMet: return L"nicht erfüllt";
    case Outcome::NotChecked: return L"nicht geprüft";
    case Outcome::Unknown: break;
  }
  // Unknown leaves the switch and ends here, so the function returns a text on every path.
  return L"nicht feststellbar";
}

std::wstring Gigabytes(unsigned long long bytes) {
  // Whole gigabytes and the rest are scaled separately, because bytes * 10 could overflow. One
  // byte below 8 GB gives 7 * 10 + 9 = 79 tenths, so "7,9 GB".
  const unsigned long long tenths = bytes / kGigabyte * 10 + bytes % kGigabyte * 10 / kGigabyte;
  return std::to_wstring(tenths / 10) + L"," + std::to_wstring(tenths % 10) + L" GB";
}

std::wstring DecimalGigabytes(unsigned long long bytes) {
  // Dividing by a tenth of a gigabyte needs no multiplication and so can't overflow:
  // 63,999,999,999 bytes give 639 tenths, "63,9 GB".
  const unsigned long long tenths = bytes / (kDecimalGigabyte / 10);
  return std::to_wstring(tenths / 10) + L"," + std::to_wstring(tenths % 10) + L" GB";
}

Windows11Report EvaluateWindows11(const Windows11Facts& facts) {
  Windows11Report report;
  // This order is the order of the list and also that of the names in the summary. Firmware is
  // used twice, since it can settle Secure Boot when that state is unread.
  report.rows = {
      ArchitectureRow(facts.architecture, facts.processorLongMode),
      CoresRow(facts.cores),
      FrequencyRow(facts.ratedMegahertz),
      InstructionsRow(facts.instructions),
      MemoryRow(facts.installedMemoryKb),
      DriveRow(facts.systemDrive),
      FirmwareRow(facts.firmware),
      SecureBootRow(facts.secureBoot, facts.firmware),
      TpmRow(facts.tpm),
      {L"Grafik und Bildschirm", Outcome::NotChecked, L"DirectX 12 mit WDDM 2.0; Bildschirm ab 720p und 9 Zoll"},
  };
  report.summary = Summary(report.rows);
  return report;
}

}  // namespace sysinfo
