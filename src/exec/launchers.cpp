#include "exec/launchers.h"

#include <stdexcept>
#include <string_view>

namespace exec {

const Launcher& LauncherFor(const wchar_t* handler) {
  for (const Launcher& launcher : kLaunchers)
    if (std::wstring_view(launcher.handler) == handler) return launcher;
  throw std::logic_error("no such launcher");
}

}  // namespace exec
