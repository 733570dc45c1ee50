/*
 * Reads the facts for the Windows 11 check from the running system. SystemWindows11Facts::Read
 * calls one reader per fact, and each returns either a value or a German reason why there is none,
 * so one failure leaves the other facts untouched. Several system functions are looked up by name
 * at run time, so that a missing one becomes such a reason. Under Wine, firmware, Secure Boot and
 * TPM are not asked at all, and Read gives every other unread fact the same Wine reason.
 */
#include "sysinfo/windows11_facts.h"

#include <windows.h>
#include <winioctl.h>

#include <bit>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/unique_handle.h"
#include "sysinfo/cpuid.h"

namespace sysinfo {
namespace {

using NtStatus = LONG;
using NtQuerySystemInformationFn = NtStatus(WINAPI*)(ULONG infoClass, void* info, ULONG length, ULONG* returned);
using NtPowerInformationFn = NtStatus(WINAPI*)(ULONG level, void* in, ULONG inLength, void* out, ULONG outLength);
using GetFirmwareTypeFn = BOOL(WINAPI*)(FIRMWARE_TYPE* type);
using TbsiGetDeviceInfoFn = UINT32(WINAPI*)(UINT32 size, void* info);

// Documented layouts that the MinGW headers do not carry.
constexpr ULONG kSystemSecureBootInformation = 145;
// The system fills this struct directly and is told its size, so the order and width of the
// members are fixed.
struct SecureBootInformation {
  BOOLEAN enabled;
  BOOLEAN capable;
};
constexpr ULONG kProcessorInformation = 11;  // POWER_INFORMATION_LEVEL
// One record of six ULONGs, 24 bytes, per processor; the call fills an array of them.
struct ProcessorPowerInformation {
  ULONG number, maxMhz, currentMhz, mhzLimit, maxIdleState, currentIdleState;
};
struct TpmDeviceInfo {
  UINT32 structVersion, tpmVersion, tpmInterfaceType, tpmImpRevision;
};
constexpr UINT32 kTpmVersion12 = 1, kTpmVersion20 = 2;
constexpr UINT32 kTbsTpmNotFound = 0x8028400F;

// Ten characters and the terminator fit easily into 16.
std::wstring Hex(unsigned long code) {
  wchar_t text[16];
  std::swprintf(text, std::size(text), L"0x%08lX", code);
  return text;
}

// Gives null both for a missing module and for a missing export, so callers must test the result
// before calling it.
template <class Fn>
Fn Function(HMODULE module, const char* name) {
  return module ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}

// Wine runs on firmware it does not pass through: what its stand-ins say about firmware,
// Secure Boot and TPM (its TPM base services answer "no TPM" on any machine) is no fact.
bool UnderWine() { return Function<void (*)()>(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr; }
const wchar_t* const kWineReason = L"unter Wine nicht zugänglich";

Reading<Architecture> ReadArchitecture() {
  SYSTEM_INFO info{};
  // Reports the machine's architecture also to a 32-bit process on 64-bit Windows, where
  // GetSystemInfo would answer x86.
  GetNativeSystemInfo(&info);
  switch (info.wProcessorArchitecture) {
    case PROCESSOR_ARCHITECTURE_AMD64: return Architecture::X64;
    case PROCESSOR_ARCHITECTURE_ARM64: return Architecture::Arm64;
    case PROCESSOR_ARCHITECTURE_INTEL: return Architecture::X86;
    case PROCESSOR_ARCHITECTURE_ARM: return Architecture::Arm;
    case PROCESSOR_ARCHITECTURE_IA64: return Architecture::Ia64;
    default: break;
  }
  return Unreadable{L"unbekannte Architektur " + std::to_wstring(info.wProcessorArchitecture)};
}

Reading<bool> ReadProcessorLongMode() {
#if defined(_M_X64) || defined(__x86_64__) || defined(_M_IX86) || defined(__i386__)
  constexpr unsigned kExtendedFeatures = 0x80000001;
  if (Cpuid(0x80000000).eax < kExtendedFeatures) return false;  // no extended leaf: a 32-bit processor
  return Bit(Cpuid(kExtendedFeatures).edx, 29);                    // long mode
#else
  return Unreadable{L"kein x86-Prozessor"};
#endif
}

Reading<CoreCount> ReadCores() {
  DWORD length = 0;
  // The first call only delivers the size in bytes. The records vary in length, hence a byte
  // buffer and not a vector of structs.
  GetLogicalProcessorInformationEx(RelationProcessorCore, nullptr, &length);
  std::vector<BYTE> buffer(length);
  auto* first = reinterpret_cast<SYSTEM_LOGICAL_PROCESSOR_INFORMATION_EX*>(buffer.data());
  if (length == 0 || !GetLogicalProcessorInformationEx(RelationProcessorCore, first, &length))
    return Unreadable{L"Prozessorinformation nicht lesbar (Fehler " + std::to_wstring(GetLastError()) + L")"};
  CoreCount count;
  for (DWORD offset = 0; offset < length;) {
    const auto* core = reinterpret_cast<const SYSTEM_LOGICAL_PROCESSOR_INFORMATION_EX*>(buffer.data() + offset);
    // One record stands for one core. Its masks hold a bit per logical processor, so a core with
    // two threads adds two.
    ++count.cores;
    for (WORD group = 0; group < core->Processor.GroupCount; ++group)
      count.logicalProcessors += static_cast<unsigned>(std::popcount(core->Processor.GroupMask[group].Mask));
    // Size is the record's own length; stepping by sizeof could land in the middle of a record.
    offset += core->Size;
  }
  // An empty answer counts as unread, as zero cores would otherwise be judged as not met.
  if (count.cores == 0) return Unreadable{L"keine Prozessorkerne gemeldet"};
  return count;
}

Reading<unsigned> ReadRatedMegahertz() {
  const auto power = Function<NtPowerInformationFn>(GetModuleHandleW(L"ntdll.dll"), "NtPowerInformation");
  if (!power) return Unreadable{L"NtPowerInformation fehlt"};
  // One record per processor of every group; the rated clock is the same for all.
  std::vector<ProcessorPowerInformation> processors(GetActiveProcessorCount(ALL_PROCESSOR_GROUPS));
  // Keeps processors[0] valid even if the processor count comes back as 0.
  if (processors.empty()) processors.resize(1);
  const NtStatus status = power(kProcessorInformation, nullptr, 0, processors.data(),
                                static_cast<ULONG>(processors.size() * sizeof(ProcessorPowerInformation)));
  // A negative NTSTATUS is an error; success and informational codes are not negative. The cast
  // shows the code in its usual form, such as 0xC0000022.
  if (status < 0)
    return Unreadable{L"Nennfrequenz nicht lesbar (Status " + Hex(static_cast<unsigned long>(status)) + L")"};
  // A zero would look like a measured clock and fail the requirement, so it is reported as unread.
  if (processors[0].maxMhz == 0) return Unreadable{L"keine Nennfrequenz gemeldet"};
  return static_cast<unsigned>(processors[0].maxMhz);
}


Reading<unsigned long long> ReadInstalledMemory() {
  ULONGLONG kilobytes = 0;
  // Gives the memory fitted, in KB, including what the hardware reserves. The amount usable by
  // Windows is usually smaller and could put a 4 GB machine below the limit.
  if (!GetPhysicallyInstalledSystemMemory(&kilobytes))
    return Unreadable{L"Speichergröße nicht lesbar (Fehler " + std::to_wstring(GetLastError()) + L")"};
  return static_cast<unsigned long long>(kilobytes);
}

// The size of the disk that holds the volume ("C:"); nothing when the volume spans several
// disks or the system does not tell. Both questions need no access rights.
std::optional<unsigned long long> DiskBytes(const std::wstring& drive) {
  platform::UniqueHandle volume(CreateFileW((L"\\\\.\\" + drive).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, 0, nullptr));
  if (!volume.Valid()) return std::nullopt;
  // Has room for one extent. For a volume on several disks the call fails for lack of space, which
  // leads to the same empty result as the count test.
  VOLUME_DISK_EXTENTS extents{};
  DWORD returned = 0;
  if (!DeviceIoControl(volume.Get(), IOCTL_VOLUME_GET_VOLUME_DISK_EXTENTS, nullptr, 0, &extents, sizeof(extents),
                       &returned, nullptr) ||
      extents.NumberOfDiskExtents != 1)
    return std::nullopt;
  platform::UniqueHandle disk(CreateFileW((L"\\\\.\\PhysicalDrive" + std::to_wstring(extents.Extents[0].DiskNumber)).c_str(),
                                0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
  if (!disk.Valid()) return std::nullopt;
  DISK_GEOMETRY_EX geometry{};
  // The size is signed, so it must be positive before the conversion to unsigned.
  if (!DeviceIoControl(disk.Get(), IOCTL_DISK_GET_DRIVE_GEOMETRY_EX, nullptr, 0, &geometry, sizeof(geometry), &returned,
                       nullptr) ||
      geometry.DiskSize.QuadPart <= 0)
    return std::nullopt;
  return static_cast<unsigned long long>(geometry.DiskSize.QuadPart);
}

Reading<SystemDrive> ReadSystemDrive() {
  wchar_t windows[MAX_PATH] = {};
  const UINT length = GetSystemWindowsDirectoryW(windows, MAX_PATH);
  // A length of 0 means failure, and one of MAX_PATH or more means that the buffer was too small.
  // The path must start like "C:\", because its first three characters become the root.
  if (length < 3 || length >= MAX_PATH || windows[1] != L':' || windows[2] != L'\\')
    return Unreadable{L"Windows-Ordner nicht lesbar"};
  const std::wstring root(windows, 3);
  ULARGE_INTEGER available{}, total{}, freeBytes{};
  if (!GetDiskFreeSpaceExW(root.c_str(), &available, &total, &freeBytes))
    return Unreadable{L"Größe von " + root.substr(0, 2) + L" nicht lesbar (Fehler " + std::to_wstring(GetLastError()) +
                      L")"};
  // The root keeps its backslash for the size query, while the display and DiskBytes take "C:"
  // without it. An empty disk size is no failure here, as the partition size is still there to be
  // judged.
  return SystemDrive{root.substr(0, 2), DiskBytes(root.substr(0, 2)), total.QuadPart};
}

Reading<Firmware> ReadFirmware() {
  if (UnderWine()) return Unreadable{kWineReason};
  const auto getType = Function<GetFirmwareTypeFn>(GetModuleHandleW(L"kernel32.dll"), "GetFirmwareType");
  if (!getType) return Unreadable{L"GetFirmwareType fehlt"};
  FIRMWARE_TYPE type = FirmwareTypeUnknown;
  if (!getType(&type))
    return Unreadable{L"Firmware-Typ nicht lesbar (Fehler " + std::to_wstring(GetLastError()) + L")"};
  // Only these two types are facts; anything else the system names stays unread.
  if (type == FirmwareTypeUefi) return Firmware::Uefi;
  if (type == FirmwareTypeBios) return Firmware::Bios;
  return Unreadable{L"Firmware-Typ unbekannt"};
}

Reading<SecureBoot> ReadSecureBoot() {
  if (UnderWine()) return Unreadable{kWineReason};
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  const auto query = Function<NtQuerySystemInformationFn>(ntdll, "NtQuerySystemInformation");
  if (!query) return Unreadable{L"NtQuerySystemInformation fehlt"};
  SecureBootInformation info{};
  ULONG returned = 0;
  const NtStatus status = query(kSystemSecureBootInformation, &info, sizeof(info), &returned);
  // On failure info is still all zero and would pass for "off and not capable", so the status is
  // tested first.
  if (status < 0) return Unreadable{L"Zustand nicht lesbar (Status " + Hex(static_cast<unsigned long>(status)) + L")"};
  // SecureBoot takes capable first, while the system's struct starts with enabled.
  return SecureBoot{info.capable != FALSE, info.enabled != FALSE};
}

Reading<Tpm> ReadTpm() {
  if (UnderWine()) return Unreadable{kWineReason};
  // Loaded from System32 only, when the check runs.
  const HMODULE tbs = LoadLibraryExW(L"tbs.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (!tbs) return Unreadable{L"TPM-Basisdienste (tbs.dll) fehlen"};
  // Stands as the result if the export is missing; otherwise one of the branches below replaces
  // it.
  Reading<Tpm> tpm = Unreadable{L"Tbsi_GetDeviceInfo fehlt"};
  if (const auto getInfo = Function<TbsiGetDeviceInfoFn>(tbs, "Tbsi_GetDeviceInfo")) {
    TpmDeviceInfo info{};
    const UINT32 result = getInfo(sizeof(info), &info);
    // "Not found" is an answer and becomes Tpm::None, which fails the requirement. Other error
    // codes leave the question open and become a reason.
    if (result == kTbsTpmNotFound) tpm = Tpm::None;
    else if (result != 0) tpm = Unreadable{L"TPM-Basisdienste melden " + Hex(result)};
    else if (info.tpmVersion == kTpmVersion20) tpm = Tpm::Version20;
    else if (info.tpmVersion == kTpmVersion12) tpm = Tpm::Version12;
    else tpm = Unreadable{L"unbekannte TPM-Version " + std::to_wstring(info.tpmVersion)};
  }
  // Every path after loading passes here, so the library is released once; getInfo is out of scope
  // by then.
  FreeLibrary(tbs);
  return tpm;
}

}  // namespace

// The readers don't depend on one another, so their order is free; the Wine step has to come after
// those whose reasons it replaces.
Windows11Facts SystemWindows11Facts::Read() {
  Windows11Facts facts;
  facts.architecture = ReadArchitecture();
  facts.processorLongMode = ReadProcessorLongMode();
  facts.cores = ReadCores();
  facts.ratedMegahertz = ReadRatedMegahertz();
  facts.instructions = ReadInstructions();
  facts.installedMemoryKb = ReadInstalledMemory();
  facts.systemDrive = ReadSystemDrive();
  facts.firmware = ReadFirmware();
  facts.secureBoot = ReadSecureBoot();
  facts.tpm = ReadTpm();
  if (UnderWine()) {
    // Whatever Wine cannot pass through has one reason, not the name of a missing function.
    const auto wine = [](auto& reading) {
      if (!reading.value) reading.reason = kWineReason;
    };
    // Values that were read stay, since only the reason of an empty reading is replaced. Firmware,
    // Secure Boot and TPM are left out because their readers already give this reason.
    wine(facts.architecture);
    wine(facts.processorLongMode);
    wine(facts.cores);
    wine(facts.ratedMegahertz);
    wine(facts.instructions);
    wine(facts.installedMemoryKb);
    wine(facts.systemDrive);
  }
  return facts;
}

// Stands outside the unnamed namespace, unlike the other readers, and so has external linkage.
Reading<Instructions> ReadInstructions() {
#if defined(_M_X64) || defined(__x86_64__) || defined(_M_IX86) || defined(__i386__)
  // Leaf 0 gives the highest basic leaf; without leaf 1 there are no feature flags to read.
  if (Cpuid(0).eax < 1) return Unreadable{L"CPUID meldet keine Merkmale"};
  const CpuidRegisters features = Cpuid(1);
  // Bit 20 of ECX is SSE4.2 and bit 23 is POPCNT, in the member order of Instructions.
  return Instructions{Bit(features.ecx, 20), Bit(features.ecx, 23)};
#else
  return Unreadable{L"kein x86-Prozessor"};
#endif
}

}  // namespace sysinfo
