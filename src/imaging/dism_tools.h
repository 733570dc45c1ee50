#pragma once
// The DISM tools: where they lie, whether they are there, and fetching them on demand.
#include <string>

#include "host/page_host.h"

namespace ui {
class Button;
}

namespace imaging {

std::wstring DismExePath(host::PageHost& host);
bool DismExeExists(host::PageHost& host);
// Makes sure the architecture's dism.exe is there, downloading it after asking. False when
// the caller must end. The capture button, when given, is disabled for the download and
// enabled again when it fails.
bool EnsureDismTools(host::PageHost& host, ui::Button* captureButton);

}  // namespace imaging
