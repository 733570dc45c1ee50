#pragma once
// What the window says of its settings file: on the status line when the file could not be
// used at the start, and in the error box when the values could not be saved at the end.
#include <string>

#include "platform/settings_store.h"

namespace app {

// The status line's text after loading; empty when the file was read or was not there.
std::wstring SettingsStartReport(const platform::SettingsStore& settings);
// The error box's text after a failed save, naming the file and asking to try again.
std::wstring SettingsSaveFailure(const platform::SettingsStore& settings);

}  // namespace app
