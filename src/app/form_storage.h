#pragma once
// Keeps the main window's placement and chosen control properties in the settings.
#include <set>
#include <string>

#include "platform/settings_document.h"

namespace app {

class TForm1;

// Writes "FormVersion", "Flags", "PixelsPerInch", "MinMaxPos", "NormPos" and the stored
// properties below "Form1".
void SaveFormState(TForm1& form, platform::SettingsDocument& values);
// Takes the stored properties back, and the placement when it fits this screen.
// `applied` collects the controls taken back; see RestoreStoredProperties.
void RestoreFormState(TForm1& form, const platform::SettingsDocument& values, std::set<std::wstring>& applied);
// Takes back the stored properties of controls built since (not yet in `applied`).
void RestoreStoredProperties(TForm1& form, const platform::SettingsDocument& values, std::set<std::wstring>& applied);

}  // namespace app
