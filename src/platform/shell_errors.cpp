#include "platform/shell_errors.h"

namespace platform {
namespace {

// The extension the shell looked up: ".html" of "C:\Programm\Hilfe.html", empty without one.
std::wstring ExtensionOf(std::wstring_view file) {
  const size_t dot = file.find_last_of(L'.');
  const size_t slash = file.find_last_of(L"\\/");
  if (dot == std::wstring_view::npos || (slash != std::wstring_view::npos && dot < slash)) return L"";
  return std::wstring(file.substr(dot));
}

}  // namespace

std::wstring ShellErrorReason(int code, std::wstring_view file) {
  const std::wstring extension = ExtensionOf(file);
  const std::wstring kind = extension.empty() ? L"Dateien ohne Endung" : extension + L"-Dateien";
  // ShellExecute's codes: SE_ERR_* and the file errors whose numbers they share.
  switch (code) {
    case 0:  // out of memory or resources
    case 8:  // SE_ERR_OOM
      return L"Nicht genügend Arbeitsspeicher.";
    case 2:  // SE_ERR_FNF
      return L"Die Datei wurde nicht gefunden.";
    case 3:  // SE_ERR_PNF
      return L"Der Ordner wurde nicht gefunden.";
    case 5:  // SE_ERR_ACCESSDENIED
      return L"Der Zugriff wurde verweigert.";
    case 11:  // ERROR_BAD_FORMAT
      return L"Das eingetragene Programm ist kein gültiges Windows-Programm.";
    case 26:  // SE_ERR_SHARE
      return L"Die Datei wird gerade von einem anderen Programm benutzt.";
    case 27:  // SE_ERR_ASSOCINCOMPLETE
      return L"Der Eintrag für " + kind + L" ist unvollständig.";
    case 28:  // SE_ERR_DDETIMEOUT
      return L"Das eingetragene Programm hat nicht rechtzeitig geantwortet.";
    case 29:  // SE_ERR_DDEFAIL
      return L"Die Übergabe an das eingetragene Programm ist fehlgeschlagen.";
    case 30:  // SE_ERR_DDEBUSY
      return L"Das eingetragene Programm ist beschäftigt.";
    case 31:  // SE_ERR_NOASSOC
      return L"Für " + kind + L" ist kein Programm eingetragen.";
    case 32:  // SE_ERR_DLLNOTFOUND
      return L"Eine benötigte Programmbibliothek (DLL) wurde nicht gefunden.";
    default:
      return L"Die Windows-Shell meldet den Fehler " + std::to_wstring(code) + L".";
  }
}

bool NoProgramForType(int code) { return code == 27 || code == 31; }

}  // namespace platform
