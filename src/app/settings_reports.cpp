/*
 * Puts the state of the settings store into German text for the user, once after loading and once
 * after a failed save. Both functions only read the store and choose by its result codes, so they
 * must be called before a later load or save replaces those.
 */
#include "app/settings_reports.h"

#include "platform/error_report.h"

namespace app {
namespace {

using Found = platform::SettingsStore::Found;

constexpr const wchar_t* kKeptAs = L"Einstellungen nicht lesbar; gesichert als ";
constexpr const wchar_t* kDefaultsLoaded = L". Standardwerte geladen.";
constexpr const wchar_t* kNotKept =
    L"Einstellungen nicht lesbar; keine Sicherung möglich, die Datei bleibt unverändert. Standardwerte geladen.";

}  // namespace

std::wstring SettingsStartReport(const platform::SettingsStore& settings) {
  switch (settings.WhatWasFound()) {
    case Found::Nothing:
    case Found::Values: return {};
    case Found::Unusable: {
      // Said once: the user's values are gone from the window, but not from the disk.
      const std::wstring& backup = settings.BackupPath();
      if (backup.empty()) return kNotKept;
      // Only the file name is shown, to keep the status line short. Without a backslash the search
      // gives npos, and npos + 1 is 0, so the whole path is kept.
      return kKeptAs + backup.substr(backup.find_last_of(L'\\') + 1) + kDefaultsLoaded;
    }
    case Found::Folder:
      return L"Einstellungen nicht lesbar: " + settings.FileName() + L" ist ein Ordner" + kDefaultsLoaded;
    // Leaves the switch for the report below, the one that adds the system's error text.
    case Found::Unreadable: break;
  }
  return L"Einstellungen nicht lesbar: " + settings.FileName() + L" (" +
         platform::SystemErrorText(settings.ReadError()) + L")" + kDefaultsLoaded;
}

std::wstring SettingsSaveFailure(const platform::SettingsStore& settings) {
  using Problem = platform::SettingsStore::Problem;
  // Wine leaves some failures without a code; the likeliest cause is said then.
  const std::wstring system = settings.LastError() ? platform::SystemErrorText(settings.LastError())
                                                   : L"Ein anderes Programm hält die Datei vielleicht geöffnet.";
  std::wstring reason;
  switch (settings.LastProblem()) {
    case Problem::Folder: reason = L"An ihrer Stelle liegt ein Ordner."; break;
    case Problem::Unreadable: reason = L"Die Datei ist nicht lesbar und wird nicht überschrieben: " + system; break;
    case Problem::NotKept:
      reason = L"Die bisherige Datei ließ sich nicht sichern (.bak bis .bak9 sind belegt); sie wird nicht "
               L"überschrieben.";
      break;
    // With no specific problem recorded, the system's text is the reason, as for a failed write.
    case Problem::None:
    case Problem::WriteFailed: reason = system; break;
  }
  // The text refers to the answer „Nein“, so the box showing it needs yes and no buttons.
  return L"Die Einstellungen konnten nicht gespeichert werden:\r" + settings.FileName() + L"\r" + reason +
         L"\rNoch einmal versuchen? Mit „Nein“ gehen die Einstellungen dieser Sitzung verloren.";
}

}  // namespace app
