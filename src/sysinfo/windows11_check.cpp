#include "sysinfo/windows11_check.h"

namespace sysinfo {
namespace {

constexpr unsigned long long kGigabyte = 1024ull * 1024 * 1024;
constexpr unsigned long long kMinimumMemoryKb = 4ull * 1024 * 1024;  // 4 GB
constexpr unsigned long long kMinimumDriveBytes = 64 * kGigabyte;
constexpr unsigned kMinimumMegahertz = 1000;
constexpr unsigned kMinimumCores = 2;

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
  if (!fact.value) return {requirement, Outcome::Unknown, fact.reason};
  return judge(*fact.value);
}

RequirementRow ArchitectureRow(const Reading<Architecture>& fact) {
  return Check(L"64-Bit-Prozessor", fact, [](Architecture architecture) {
    switch (architecture) {
      case Architecture::X64: return Met(L"64-Bit-Prozessor", L"x64");
      case Architecture::Arm64: return Met(L"64-Bit-Prozessor", L"ARM64");
      case Architecture::X86: return NotMet(L"64-Bit-Prozessor", L"x86 (32 Bit)");
      case Architecture::Arm: return NotMet(L"64-Bit-Prozessor", L"ARM (32 Bit)");
      case Architecture::Ia64: break;
    }
    return NotMet(L"64-Bit-Prozessor", L"Itanium");
  });
}

RequirementRow CoresRow(const Reading<CoreCount>& fact) {
  return Check(L"Prozessorkerne", fact, [](const CoreCount& count) {
    std::wstring value = std::to_wstring(count.cores) + (count.cores == 1 ? L" Kern, " : L" Kerne, ") +
                         std::to_wstring(count.logicalProcessors) +
                         (count.logicalProcessors == 1 ? L" logischer Prozessor" : L" logische Prozessoren");
    return Judge(L"Prozessorkerne", count.cores >= kMinimumCores, std::move(value));
  });
}

RequirementRow FrequencyRow(const Reading<unsigned>& fact) {
  return Check(L"Taktfrequenz", fact, [](unsigned megahertz) {
    return Judge(L"Taktfrequenz", megahertz >= kMinimumMegahertz, std::to_wstring(megahertz) + L" MHz");
  });
}

RequirementRow InstructionsRow(const Reading<Instructions>& fact) {
  return Check(kInstructionsRequirement, fact, [](const Instructions& has) {
    if (has.sse42 && has.popcnt) return Met(kInstructionsRequirement, L"beide vorhanden");
    if (!has.sse42 && !has.popcnt) return NotMet(kInstructionsRequirement, L"SSE4.2 und POPCNT fehlen");
    return NotMet(kInstructionsRequirement, has.sse42 ? L"POPCNT fehlt" : L"SSE4.2 fehlt");
  });
}

RequirementRow MemoryRow(const Reading<unsigned long long>& fact) {
  return Check(L"Arbeitsspeicher", fact, [](unsigned long long kilobytes) {
    return Judge(L"Arbeitsspeicher", kilobytes >= kMinimumMemoryKb, Gigabytes(kilobytes * 1024));
  });
}

RequirementRow DriveRow(const Reading<SystemDrive>& fact) {
  return Check(L"Systemlaufwerk", fact, [](const SystemDrive& drive) {
    return Judge(L"Systemlaufwerk", drive.totalBytes >= kMinimumDriveBytes,
                 drive.drive + L" " + Gigabytes(drive.totalBytes));
  });
}

RequirementRow FirmwareRow(const Reading<Firmware>& fact) {
  return Check(L"UEFI-Start", fact, [](Firmware firmware) {
    return firmware == Firmware::Uefi ? Met(L"UEFI-Start", L"UEFI") : NotMet(L"UEFI-Start", L"BIOS (Legacy)");
  });
}

RequirementRow SecureBootRow(const Reading<bool>& secureBootOn, const Reading<Firmware>& firmware) {
  // Without UEFI there is no Secure Boot, even where its state cannot be asked.
  if (!secureBootOn.value && firmware.value == Firmware::Bios)
    return NotMet(L"Sicherer Start", L"aus (ohne UEFI nicht möglich)");
  return Check(L"Sicherer Start", secureBootOn,
               [](bool on) { return on ? Met(L"Sicherer Start", L"an") : NotMet(L"Sicherer Start", L"aus"); });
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
  for (const RequirementRow& row : rows)
    if (row.requirement == kInstructionsRequirement && row.outcome == Outcome::NotMet)
      return L"Windows 11 (ab 24H2) startet auf diesem Prozessor nicht: SSE4.2 oder POPCNT fehlt.";
  // Something that is known to fail settles it; what could not be checked matters only otherwise.
  if (const std::wstring failed = Names(rows, Outcome::NotMet); !failed.empty()) return L"Nicht erfüllt: " + failed;
  if (const std::wstring unknown = Names(rows, Outcome::Unknown); !unknown.empty())
    return L"Nicht alles ließ sich prüfen: " + unknown;
  return L"Windows 11 kann auf diesem PC installiert werden.";
}

}  // namespace

const wchar_t* OutcomeText(Outcome outcome) {
  switch (outcome) {
    case Outcome::Met: return L"erfüllt";
    case Outcome::NotMet: return L"nicht erfüllt";
    case Outcome::Unknown: break;
  }
  return L"nicht feststellbar";
}

std::wstring Gigabytes(unsigned long long bytes) {
  const unsigned long long tenths = bytes / kGigabyte * 10 + bytes % kGigabyte * 10 / kGigabyte;
  return std::to_wstring(tenths / 10) + L"," + std::to_wstring(tenths % 10) + L" GB";
}

Windows11Report EvaluateWindows11(const Windows11Facts& facts) {
  Windows11Report report;
  report.rows = {
      ArchitectureRow(facts.architecture),
      CoresRow(facts.cores),
      FrequencyRow(facts.ratedMegahertz),
      InstructionsRow(facts.instructions),
      MemoryRow(facts.installedMemoryKb),
      DriveRow(facts.systemDrive),
      FirmwareRow(facts.firmware),
      SecureBootRow(facts.secureBootOn, facts.firmware),
      TpmRow(facts.tpm),
  };
  report.summary = Summary(report.rows);
  return report;
}

}  // namespace sysinfo
