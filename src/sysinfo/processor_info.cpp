/*
 * Builds a tree of properties that describes the running machine. ComputerInfo lays out the top
 * level, and ProcessorObject fills the "CPU" object from CPUID, from Windows' processor
 * information and from a timed clock measurement. Small factory functions wrap raw values in the
 * property kind that later decides how they are printed. Nothing is cached, so each call reads the
 * processor again and busy-waits about 50 ms for the clock.
 */
#include "sysinfo/processor_info.h"

#include <windows.h>

#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>
#if !defined(_MSC_VER)
#include <x86intrin.h>
#endif

#include "sysinfo/cpuid.h"

namespace sysinfo {
namespace {

using Regs = CpuidRegisters;

// Stops at the first NUL or after length characters, so the source needs no terminator. The cast
// through unsigned char keeps bytes above 127 from being sign-extended. Blanks at both ends are
// cut, and text of blanks alone gives an empty string.
std::wstring Ascii(const char* text, size_t length) {
  std::wstring out;
  for (size_t i = 0; i < length && text[i]; ++i) out.push_back(static_cast<wchar_t>(static_cast<unsigned char>(text[i])));
  const size_t first = out.find_first_not_of(L' ');
  if (first == std::wstring::npos) return {};
  return out.substr(first, out.find_last_not_of(L' ') - first + 1);
}

// Clock measured against the performance counter over a short interval, in MHz.
long long MeasuredMegahertz() {
  LARGE_INTEGER frequency, start, now;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);
  const unsigned long long cyclesStart = __rdtsc();
  // A twentieth of the counter frequency is 50 ms in ticks: 500,000 at 10 MHz.
  do {
    QueryPerformanceCounter(&now);
  } while (now.QuadPart - start.QuadPart < frequency.QuadPart / 20);  // 50 ms
  const unsigned long long cycles = __rdtsc() - cyclesStart;
  // Uses the time that really passed, since the loop ends a little after the 50 ms. 150,000,000
  // cycles in 0.05 s give 3000 MHz.
  const double seconds = static_cast<double>(now.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart);
  return static_cast<long long>(std::llround(static_cast<double>(cycles) / seconds / 1e6));
}

// With kind Enumeration the value is an ordinal, and the caller has to add elementNames; without
// them the bare number is printed.
Property Integer(const wchar_t* name, long long value, PropertyKind kind = PropertyKind::Integer) {
  Property p;
  p.name = name;
  p.kind = kind;
  p.integer = value;
  return p;
}

// Stored as an enumeration with ordinals 0 and 1, so that PropertyText prints a name instead of a
// digit.
Property Boolean(const wchar_t* name, bool value) {
  Property p = Integer(name, value ? 1 : 0, PropertyKind::Enumeration);
  p.elementNames = {L"False", L"True"};
  return p;
}

Property Text(const wchar_t* name, std::wstring value) {
  Property p;
  p.name = name;
  p.kind = PropertyKind::Other;
  p.text = std::move(value);
  return p;
}

std::shared_ptr<PropertyObject> ProcessorObject() {
  const Regs basic = Cpuid(0);
  char vendor[13] = {};
  // Leaf 0 spreads the vendor text over EBX, EDX and ECX in that order, so the copies don't follow
  // the register order. The thirteenth byte stays zero.
  std::memcpy(vendor, &basic.ebx, 4);
  std::memcpy(vendor + 4, &basic.edx, 4);
  std::memcpy(vendor + 8, &basic.ecx, 4);
  const std::wstring vendorId = Ascii(vendor, 12);
  // A leaf above the reported maximum is not asked for; the zeroed registers then make every flag
  // read from them count as absent.
  const Regs one = basic.eax >= 1 ? Cpuid(1) : Regs{};
  const unsigned maxExtended = Cpuid(0x80000000).eax;
  const Regs ext = maxExtended >= 0x80000001 ? Cpuid(0x80000001) : Regs{};

  std::wstring brand;
  if (maxExtended >= 0x80000004) {
    char text[49] = {};
    // The three leaves carry 16 characters each, in the order EAX, EBX, ECX, EDX. That is also the
    // member order of Regs, so the struct is copied whole and must not be rearranged.
    for (unsigned i = 0; i < 3; ++i) {
      const Regs r = Cpuid(0x80000002 + i);
      std::memcpy(text + 16 * i, &r, 16);
    }
    brand = Ascii(text, 48);
  }

  // These numbers index the names given to CPUType further down, so both have to change together.
  int cpuType = 0;  // cpuUnknown
  if (vendorId == L"GenuineIntel") cpuType = 1;
  else if (vendorId == L"CyrixInstead") cpuType = 2;
  else if (vendorId == L"AuthenticAMD") cpuType = 3;
  else if (vendorId == L"GenuineTMx86" || vendorId == L"TransmetaCPU") cpuType = 4;

  unsigned family = (one.eax >> 8) & 0xF, model = (one.eax >> 4) & 0xF;
  // The extended fields count only for certain families. EAX 0x906EA gives family 6 and model 0xE
  // + 0x90 = 0x9E; EAX 0x870F10 gives family 0xF + 8 = 0x17 and model 1 + 0x70 = 0x71.
  if (family == 0xF) family += (one.eax >> 20) & 0xFF;
  if (family == 0x6 || family >= 0xF) model += ((one.eax >> 16) & 0xF) << 4;

  // Cache sizes in KB: AMD's extended leaves, else the deterministic cache leaf.
  unsigned l1Code = 0, l1Data = 0, l2 = 0, l3 = 0;
  bool hasCacheInfo = false;
  if (cpuType == 3 && maxExtended >= 0x80000006) {
    const Regs l1 = Cpuid(0x80000005), l23 = Cpuid(0x80000006);
    l1Data = l1.ecx >> 24;
    l1Code = l1.edx >> 24;
    l2 = l23.ecx >> 16;
    // The L3 field counts units of 512 KB, unlike the L1 and L2 fields, which are in KB: a field
    // of 64 means 32768 KB.
    l3 = (l23.edx >> 18) * 512;
    hasCacheInfo = true;
  } else if (basic.eax >= 4) {
    // Each sub-leaf describes one cache and type 0 ends the list; the limit of 16 ends the loop
    // even if no such entry comes.
    for (unsigned index = 0; index < 16; ++index) {
      const Regs r = Cpuid(4, index);
      const unsigned type = r.eax & 0x1F;
      if (type == 0) break;
      const unsigned level = (r.eax >> 5) & 0x7;
      // Ways × partitions × line size × sets, each stored less one. 8 ways, 1 partition, 64-byte
      // lines and 64 sets make 32768 bytes, so 32 KB.
      const unsigned size = (((r.ebx >> 22) & 0x3FF) + 1) * (((r.ebx >> 12) & 0x3FF) + 1) * ((r.ebx & 0xFFF) + 1) *
                            (r.ecx + 1) / 1024;
      // Type 1 is a data cache and type 2 an instruction cache. Levels 2 and 3 are taken whatever
      // their type, as they are usually unified.
      if (level == 1 && type == 1) l1Data = size;
      else if (level == 1 && type == 2) l1Code = size;
      else if (level == 2) l2 = size;
      else if (level == 3) l3 = size;
      hasCacheInfo = true;
    }
  }

  // Cores from the system's processor relationships.
  unsigned logical = 0, physical = 0;
  DWORD length = 0;
  // Without a buffer the call only reports the size needed. The second call sets length to the
  // bytes it wrote, and the vector is cut to that many entries.
  GetLogicalProcessorInformation(nullptr, &length);
  std::vector<SYSTEM_LOGICAL_PROCESSOR_INFORMATION> relations(length / sizeof(SYSTEM_LOGICAL_PROCESSOR_INFORMATION) + 1);
  if (length && GetLogicalProcessorInformation(relations.data(), &length)) {
    relations.resize(length / sizeof(SYSTEM_LOGICAL_PROCESSOR_INFORMATION));
    for (const auto& r : relations) {
      if (r.Relationship != RelationProcessorCore) continue;
      ++physical;
      // Each round clears the lowest set bit, so the loop runs once per logical processor: 1100
      // becomes 1000, then 0, and counts two.
      for (ULONG_PTR mask = r.ProcessorMask; mask; mask &= mask - 1) ++logical;
    }
  }
  SYSTEM_INFO system{};
  GetSystemInfo(&system);
  // Without usable relationships the counts fall back to the system's processor number, with one
  // core assumed per logical processor.
  if (logical == 0) logical = system.dwNumberOfProcessors;
  if (physical == 0) physical = logical;

  // A correct divider leaves a remainder near 0; the Pentium with the FDIV bug leaves 256.
  // volatile keeps the compiler from working out the division itself.
  volatile double x = 4195835.0, y = 3145727.0;
  const bool fdivOk = x - (x / y) * y < 1.0;

  const long long raw = MeasuredMegahertz();
  // Adding half a step before the integer division rounds to the nearest: 3392 + 25 = 3417, / 50 =
  // 68, × 50 = 3400.
  const long long normal = (raw + 25) / 50 * 50;  // to the nearest 50 MHz

  Property sse;
  sse.name = L"SSE";
  sse.kind = PropertyKind::Set;
  // The position of a name is its bit number in the set, so this list and flags must keep the same
  // order and length.
  sse.elementNames = {L"sse", L"sse2", L"sse3", L"ssse3", L"sse41", L"sse42", L"sse4A", L"sse5", L"avx"};
  const bool flags[] = {Bit(one.edx, 25), Bit(one.edx, 26), Bit(one.ecx, 0),  Bit(one.ecx, 9), Bit(one.ecx, 19),
                        Bit(one.ecx, 20), Bit(ext.ecx, 6),  Bit(ext.ecx, 11), Bit(one.ecx, 28)};
  for (size_t i = 0; i < std::size(flags); ++i)
    if (flags[i]) sse.set |= 1ull << i;

  Property type = Integer(L"CPUType", cpuType, PropertyKind::Enumeration);
  type.elementNames = {L"cpuUnknown", L"cpuIntel", L"cpuCyrix", L"cpuAMD", L"cpuCrusoe"};

  auto cpu = std::make_shared<PropertyObject>();
  cpu->properties = {
      // In the component's own order; the listing sorts them.
      type,
      Text(L"Manufacturer", vendorId),
      Text(L"VendorIDString", vendorId),
      Text(L"Name", brand),
      Integer(L"Family", family),
      Integer(L"Model", model),
      Integer(L"Stepping", one.eax & 0xF),
      Boolean(L"HasInstruction", basic.eax >= 1),
      Boolean(L"HasExtendedInfo", maxExtended >= 0x80000004),
      Boolean(L"HasCacheInfo", hasCacheInfo),
      Boolean(L"MMX", Bit(one.edx, 23)),
      Boolean(L"ExMMX", cpuType == 3 && Bit(ext.edx, 22)),
      Boolean(L"_3DNow", Bit(ext.edx, 31)),
      Boolean(L"Ex3DNow", Bit(ext.edx, 30)),
      sse,
      Boolean(L"DEPCapable", Bit(ext.edx, 20)),
      Boolean(L"Is64Bits", Bit(ext.edx, 29)),
      Boolean(L"HyperThreadingTechnology", Bit(one.edx, 28)),
      Boolean(L"IsFDIVOK", fdivOk),
      Integer(L"L1CodeCache", l1Code),
      Integer(L"L1DataCache", l1Data),
      Integer(L"L2Cache", l2),
      Integer(L"L3Cache", l3),
      Integer(L"LogicalCore", logical),
      Integer(L"PhysicalCore", physical),
      Integer(L"ProcessorCount", system.dwNumberOfProcessors),
      Integer(L"RawFreq", raw, PropertyKind::Int64),
      Integer(L"NormFreq", normal, PropertyKind::Int64),
  };
  return cpu;
}

}  // namespace

PropertyObject ComputerInfo() {
  PropertyObject component;
  component.properties = {Text(L"Name", L"JvComputerInfoEx1"), Integer(L"Tag", 0), Text(L"AboutJVCL", L""),
                          Boolean(L"ReadOnly", true)};
  // Events have no printable value and are entered with empty text.
  for (const wchar_t* event : {L"OnDeviceAdded", L"OnDeviceRemoved", L"OnDeviceModified", L"OnDisplayChanged",
                               L"OnFontChanged", L"OnPaletteChanged", L"OnPowerChanged", L"OnSettingChanged",
                               L"OnSysColorChanged", L"OnTimeChanged", L"OnCompacting", L"OnSpoolerStatus",
                               L"OnDevModeChanged", L"OnUserChanged", L"OnDeviceQueryRemove"})
    component.properties.push_back(Text(event, L""));
  for (const wchar_t* name : {L"APM", L"BIOS", L"Colors", L"CPU", L"FileInfo", L"Folders", L"Identification",
                              L"Keyboard", L"Memory", L"Metrics", L"Misc", L"OS", L"Screen", L"System"}) {
    Property sub;
    sub.name = name;
    sub.kind = PropertyKind::Object;
    // The view makes this a comparison of characters; comparing the two pointers would not be
    // reliable.
    if (std::wstring_view(name) == L"CPU") {
      sub.object = ProcessorObject();
    } else {
      auto other = std::make_shared<PropertyObject>();  // not shown: the listing only enters "CPU"
      other->properties = {Text(L"Category", name)};
      sub.object = other;
    }
    component.properties.push_back(std::move(sub));
  }
  return component;
}

}  // namespace sysinfo
