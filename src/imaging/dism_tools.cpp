#include "imaging/dism_tools.h"

#include "app/main_form.h"
#include "imaging/imaging_commands.h"
#include "platform/dialogs.h"
#include "platform/file_system.h"
#include "platform/system_info.h"

namespace imaging {
std::wstring DismExePath(app::TForm1& form) {
  return imaging::DismExePath(form.AppDir(), platform::Is64BitWindows());
}

bool DismExeExists(app::TForm1& form) { return platform::FileExists(DismExePath(form)); }

bool EnsureDismTools(app::TForm1& form, ui::Button* captureButton) {
  const std::wstring& appDir = form.AppDir();
  if (!platform::FileExists(appDir + kGetWaikTools)) {
    form.ShowError(DownloaderMissingMessage(appDir));
    return false;
  }
  if (platform::DirectoryExists(appDir + kAdkFolder) && !DismExeExists(form))
    form.ShowError(BrokenDownloadMessage(appDir));
  if (DismExeExists(form)) return true;
  const platform::MsgResult answer = platform::Dialogs().Message(form.Handle(), kAskDownload,
                                                                 platform::MsgKind::Confirmation,
                                                                 platform::MsgButtons::YesNo);
  if (answer != platform::MsgResult::Yes) return false;
  if (captureButton) captureButton->SetEnabled(false);
  try {
    form.RunAndWait(GetWaikCommand(appDir), appDir + kGetWaikFolder, true);
  } catch (...) {
    if (captureButton) captureButton->SetEnabled(true);
    throw;
  }
  if (!DismExeExists(form)) {
    form.ShowError(kDownloadFailed);
    if (captureButton) captureButton->SetEnabled(true);
    return false;
  }
  return true;
}

}  // namespace imaging
