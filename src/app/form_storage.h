#pragma once
// Keeps the main window's placement and chosen control properties in the settings.
#include <windows.h>

#include <optional>
#include <set>
#include <string>

#include "platform/settings_document.h"

namespace app {

class TForm1;

// Writes "FormVersion", "Flags", "PixelsPerInch", "MinMaxPos", "NormPos" and the stored
// properties below "Form1".
void SaveFormState(TForm1& form, platform::SettingsDocument& values);
// The stored window rectangle when it fits this screen.
std::optional<RECT> StoredPlacement(const platform::SettingsDocument& values);
// Takes back the stored properties of the controls built so far that are not yet in
// `applied`, and adds them to it.
void RestoreStoredProperties(TForm1& form, const platform::SettingsDocument& values, std::set<std::wstring>& applied);

}  // namespace app
