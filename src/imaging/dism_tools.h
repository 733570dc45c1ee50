#pragma once
// The DISM tools: where they lie, whether they are there, and fetching them on demand.
#include <string>

namespace app {
class TForm1;
}
namespace ui {
class Button;
}

namespace imaging {

std::wstring DismExePath(app::TForm1& form);
bool DismExeExists(app::TForm1& form);
// Makes sure the architecture's dism.exe is there, downloading it after asking. False when
// the caller must end. The capture button, when given, is disabled for the download and
// enabled again when it fails.
bool EnsureDismTools(app::TForm1& form, ui::Button* captureButton);

}  // namespace imaging
