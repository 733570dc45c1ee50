/*
 * Finds dism.exe below the program folder for the Windows architecture in use and, when it is
 * absent, offers to fetch it with the downloader. A handler calls EnsureDismTools first and ends
 * on false; by then the user has either seen an error or declined the download.
 */
#include "imaging/dism_tools.h"

#include "imaging/imaging_commands.h"
#include "platform/file_system.h"
#include "platform/scope_exit.h"
#include "platform/system_info.h"
#include "ui/controls.h"

namespace imaging {
std::wstring DismExePath(host::PageHost& host) {
  return imaging::DismExePath(host.AppDir(), platform::Is64BitWindows());
}

bool DismExeExists(host::PageHost& host) { return platform::FileExists(DismExePath(host)); }

bool EnsureDismTools(host::PageHost& host, ui::Button* captureButton) {
  const std::wstring& appDir = host.AppDir();
  if (!platform::FileExists(appDir + kGetWaikTools)) {
    host.ShowError(DownloaderMissingMessage(appDir));
    return false;
  }
  // An ADK folder without dism.exe is taken as a broken download: the error is shown, yet the flow
  // goes on to the question, so the user can retry at once.
  if (platform::DirectoryExists(appDir + kAdkFolder) && !DismExeExists(host))
    host.ShowError(BrokenDownloadMessage(appDir));
  if (DismExeExists(host)) return true;
  const platform::MsgResult answer =
      host.ShowMessage(kAskDownload, platform::MsgKind::Confirmation, platform::MsgButtons::YesNo);
  if (answer != platform::MsgResult::Yes) return false;
  // The capture button stays disabled only when the tools are there and the capture goes on.
  bool ready = false;
  if (captureButton) captureButton->SetEnabled(false);
  // `ready` is captured by reference and declared before the guard, so it still exists when the
  // guard runs.
  const platform::ScopeExit enableUnlessReady([captureButton, &ready] {
    if (captureButton && !ready) captureButton->SetEnabled(true);
  });
  host.RunAndWait(GetWaikCommand(appDir), appDir + kGetWaikFolder, true);
  // The file's presence decides, not the downloader's result.
  if (!DismExeExists(host)) {
    host.ShowError(kDownloadFailed);
    return false;
  }
  ready = true;
  return true;
}

}  // namespace imaging
