/*
 * Wraps the CPUID intrinsics of the different compilers in one function that returns the four
 * registers by value.
 */
#pragma once
// The processor-identification instruction, for the x86 and x64 builds.
#if defined(_MSC_VER)
#include <intrin.h>
#else
#include <cpuid.h>
#endif

namespace sysinfo {

struct CpuidRegisters {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
};

// The sub-leaf matters only for leaves with several entries, such as the cache leaf 4.
inline CpuidRegisters Cpuid(unsigned leaf, unsigned sub = 0) {
  CpuidRegisters r;
#if defined(_MSC_VER)
  int out[4];
  __cpuidex(out, static_cast<int>(leaf), static_cast<int>(sub));
  r = {static_cast<unsigned>(out[0]), static_cast<unsigned>(out[1]), static_cast<unsigned>(out[2]),
       static_cast<unsigned>(out[3])};
#else
  __cpuid_count(leaf, sub, r.eax, r.ebx, r.ecx, r.edx);
#endif
  return r;
}

// Bit 0 is the lowest; bit must lie within 0..31.
inline bool Bit(unsigned value, int bit) { return (value >> bit) & 1u; }

}  // namespace sysinfo
