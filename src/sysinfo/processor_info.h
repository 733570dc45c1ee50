#pragma once
// The system-information source of the CPU-Info window: the component's published
// properties, with the processor's own values below "CPU".
#include "sysinfo/property_listing.h"

namespace sysinfo {

// Reads the running processor's values anew.
PropertyObject ComputerInfo();

}  // namespace sysinfo
