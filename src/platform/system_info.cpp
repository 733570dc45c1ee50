/*
 * Asks Windows once for the native processor architecture; a test's answer, while set, takes
 * precedence.
 */
#include "platform/system_info.h"

#include <windows.h>

namespace platform {
namespace {

std::optional<bool> g_testAnswer;

bool DetermineIs64Bit() {
  SYSTEM_INFO info{};
  // Under WOW64, GetSystemInfo would describe the emulated x86 processor instead.
  GetNativeSystemInfo(&info);
  return info.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_AMD64;
}

}  // namespace

bool Is64BitWindows() {
  static const bool real = DetermineIs64Bit();
  return g_testAnswer.value_or(real);
}

void SetIs64BitWindowsForTesting(std::optional<bool> answer) { g_testAnswer = answer; }

}  // namespace platform
