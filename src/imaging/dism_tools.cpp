#include "imaging/dism_tools.h"

#include "app/main_form.h"
#include "imaging/imaging_commands.h"
#include "platform/dialogs.h"
#include "platform/file_system.h"
#include "platform/scope_exit.h"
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
  // The capture button stays disabled only when the tools are there and the capture goes on.
  bool ready = false;
  if (captureButton) captureButton->SetEnabled(false);
  const platform::ScopeExit enableUnlessReady([captureButton, &ready] {
    if (captureButton && !ready) captureButton->SetEnabled(true);
  });
  form.RunAndWait(GetWaikCommand(appDir), appDir + kGetWaikFolder, true);
  if (!DismExeExists(form)) {
    form.ShowError(kDownloadFailed);
    return false;
  }
  ready = true;
  return true;
}

}  // namespace imaging
