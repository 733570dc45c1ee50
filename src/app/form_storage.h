#pragma once
// Keeps the main window's placement and chosen control properties in the settings.
#include "platform/settings_document.h"

namespace app {

class TForm1;

// Writes "FormVersion", "Flags", "PixelsPerInch", "MinMaxPos", "NormPos" and the stored
// properties below "Form1".
void SaveFormState(TForm1& form, platform::SettingsDocument& values);
// Takes the stored properties back, and the placement when it fits this screen.
void RestoreFormState(TForm1& form, const platform::SettingsDocument& values);

}  // namespace app
