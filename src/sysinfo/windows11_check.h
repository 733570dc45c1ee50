#pragma once
// Whether Windows 11 can be installed on this PC: the facts read from the system go in, one
// row per requirement and a summary come out. A fact that could not be read stays unknown
// and carries the reason; it is never filled in with a likely value.
#include <optional>
#include <string>
#include <vector>

namespace sysinfo {

// A fact that could not be read, and why.
struct Unreadable {
  std::wstring reason;
};

template <class T>
struct Reading {
  Reading() : reason(L"nicht gelesen") {}
  Reading(T measured) : value(std::move(measured)) {}
  Reading(Unreadable unreadable) : reason(std::move(unreadable.reason)) {}
  std::optional<T> value;
  std::wstring reason;  // when there is no value
};

enum class Architecture { X64, Arm64, X86, Arm, Ia64 };
struct CoreCount {
  unsigned cores = 0;
  unsigned logicalProcessors = 0;
};
struct Instructions {
  bool sse42 = false;
  bool popcnt = false;
};
// The drive that holds Windows: the size of the whole disk it lies on where that can be read,
// and the size of its partition.
struct SystemDrive {
  std::wstring drive;  // "C:"
  std::optional<unsigned long long> diskBytes;
  unsigned long long partitionBytes = 0;
};
enum class Firmware { Bios, Uefi };
// Whether the firmware can start with Secure Boot, and whether it does now.
struct SecureBoot {
  bool capable = false;
  bool on = false;
};
enum class Tpm { None, Version12, Version20 };

struct Windows11Facts {
  Reading<Architecture> architecture;  // of the running Windows: native system information
  Reading<bool> processorLongMode;     // CPUID: the processor runs 64-bit code (x86 processors)
  Reading<CoreCount> cores;            // logical processor information
  Reading<unsigned> ratedMegahertz;    // the processor's rated frequency
  Reading<Instructions> instructions;  // CPUID
  Reading<unsigned long long> installedMemoryKb;
  Reading<SystemDrive> systemDrive;  // the drive that holds Windows
  Reading<Firmware> firmware;
  Reading<SecureBoot> secureBoot;
  Reading<Tpm> tpm;  // TPM base services
};

// Where the facts come from: the running Windows, or whatever a test gives.
class Windows11FactSource {
 public:
  virtual Windows11Facts Read() = 0;

 protected:
  ~Windows11FactSource() = default;
};

// NotChecked: a requirement the check does not look at (graphics and display).
enum class Outcome { Met, NotMet, Unknown, NotChecked };
// "erfüllt", "nicht erfüllt", "nicht feststellbar", "nicht geprüft"
const wchar_t* OutcomeText(Outcome outcome);

struct RequirementRow {
  std::wstring requirement;
  Outcome outcome;
  std::wstring value;  // the measured value, or why it could not be read
};

struct Windows11Report {
  std::vector<RequirementRow> rows;  // one per requirement, in a fixed order
  std::wstring summary;
};

Windows11Report EvaluateWindows11(const Windows11Facts& facts);

// The last line of the list: what the check leaves out.
inline constexpr const wchar_t* kProcessorListRequirement = L"Prozessormodell";
inline constexpr const wchar_t* kProcessorListResult = L"nicht geprüft";
inline constexpr const wchar_t* kProcessorListNote =
    L"Microsofts Liste unterstützter Prozessoren wird nicht herangezogen";

// Bytes as gigabytes of 10⁹ bytes, as disk makers count them, one decimal, rounded down:
// "64,0 GB".
std::wstring DecimalGigabytes(unsigned long long bytes);

// Bytes as gigabytes of 1024³ bytes with one decimal and a decimal comma, rounded down, so a
// value below a limit never shows as the limit: "3,9 GB".
std::wstring Gigabytes(unsigned long long bytes);

}  // namespace sysinfo
