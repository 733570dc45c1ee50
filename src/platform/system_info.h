#pragma once
// Facts about the running Windows.

#include <optional>

namespace platform {

// True when the native processor architecture of the running Windows is x64. Determined
// once; tests may put another answer in place (nothing: back to the real one).
bool Is64BitWindows();
void SetIs64BitWindowsForTesting(std::optional<bool> answer);

}  // namespace platform
