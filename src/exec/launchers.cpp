/*
 * Finds a launcher row by its handler name and words the message for a help file the shell could
 * not open.
 */
#include "exec/launchers.h"

#include <stdexcept>
#include <string_view>

#include "platform/shell_errors.h"

namespace exec {

const Launcher& LauncherFor(const wchar_t* handler) {
  for (const Launcher& launcher : kLaunchers)
    if (std::wstring_view(launcher.handler) == handler) return launcher;
  // An unknown name is a mistake in the calling code, not in user input, hence logic_error.
  throw std::logic_error("no such launcher");
}

std::wstring HelpNotOpenedMessage(const std::wstring& helpFile, int shellError) {
  std::wstring text = L"Fehler: Die Hilfe " + helpFile + L" lässt sich nicht öffnen. " +
                      platform::ShellErrorReason(shellError, helpFile);
  if (platform::NoProgramForType(shellError)) text += L" Öffnen Sie die Datei in einem Webbrowser.";
  return text;
}

}  // namespace exec
