#pragma once
// The facts of the Windows 11 check, read from the running Windows. Functions that older
// Windows versions (and Wine) lack are looked up when asked, so the program starts without them.
#include "sysinfo/windows11_check.h"

namespace sysinfo {

class SystemWindows11Facts : public Windows11FactSource {
 public:
  Windows11Facts Read() override;
};

// SSE4.2 and POPCNT, from the processor-identification instruction.
Reading<Instructions> ReadInstructions();

}  // namespace sysinfo
