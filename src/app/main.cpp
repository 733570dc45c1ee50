// Program entry: DLLs only from System32, common controls, the main window, COM, message loop.
#include <windows.h>

#include <commctrl.h>
#include <ole2.h>

#include <optional>

#include "app/main_form.h"
#include "sysinfo/cpu_info_form.h"

namespace {
constexpr UINT kMakeCpuInfo = WM_APP + 1;
}

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  // The program folder holds many outside tools; a DLL planted there must never load.
  SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);

  INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_STANDARD_CLASSES | ICC_BAR_CLASSES | ICC_TAB_CLASSES | ICC_PROGRESS_CLASS};
  InitCommonControlsEx(&icc);

  std::wstring exePath(32768, L'\0');
  exePath.resize(GetModuleFileNameW(nullptr, exePath.data(), static_cast<DWORD>(exePath.size())));

  int exitCode = 0;
  {
    // On screen as soon as the program folder is checked; complete once Show returns.
    app::TForm1 form(exePath, app::TForm1::Appearance::WhileBuilding);
    form.Show();
    // COM serves the folder dialog and the shell, both used only from the window; loading it
    // after the show keeps its library off the start.
    OleInitialize(nullptr);
    // Made by the message loop, from a message posted now: posted messages come before any
    // input, so it is there before "CPU-Check" can be clicked, and the window answers
    // without waiting for its rich edit library.
    std::optional<sysinfo::TForm2> cpuInfo;
    PostThreadMessageW(GetCurrentThreadId(), kMakeCpuInfo, 0, 0);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
      if (!msg.hwnd && msg.message == kMakeCpuInfo) {
        cpuInfo.emplace(form.Handle());
        form.SetCpuInfoWindow(&*cpuInfo);
        continue;
      }
      if (ui::HandleWindowKeys(msg) || IsDialogMessageW(form.Handle(), &msg)) continue;
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    exitCode = static_cast<int>(msg.wParam);
  }  // the window is destroyed here; the settings are written then
  OleUninitialize();
  return exitCode;
}
