#pragma once
// The pages whose buttons start outside utilities elevated and whose link labels open
// download pages: "2b. USB-Stick", "Downloads", "Updates", and the Tools sub-pages
// "ESD/UUPs-konvertieren", "Setup" and "Treiber-Backup".
#include "host/page_host.h"
#include "ui/builder.h"

namespace exec {

// Starts the utility of the handler elevated, in the build for this Windows (32 or 64 bit).
void LaunchTool(host::PageHost& host, const wchar_t* handler);

class LauncherPages {
 public:
  LauncherPages(host::PageHost& host, ui::ControlRegistry& controls);

  void btnRufusClick() { Launch(L"btnRufusClick"); }
  void btnRmPrepClick() { Launch(L"btnRmPrepClick"); }
  void btnYumiClick() { Launch(L"btnYumiClick"); }
  void btnYumiUEFIClick() { Launch(L"btnYumiUEFIClick"); }
  void btnEasyClick() { Launch(L"btnEasyClick"); }
  void btnESDFileConverterClick() { Launch(L"btnESDFileConverterClick"); }
  void btnBootIceClick() { Launch(L"btnBootIceClick"); }
  void btnWinNTSetupClick() { Launch(L"btnWinNTSetupClick"); }
  void btnDoubleDriverClick() { Launch(L"btnDoubleDriverClick"); }
  void btnDriverBackupClick() { Launch(L"btnDriverBackupClick"); }
  void bntISODownloaderClick() { Launch(L"bntISODownloaderClick"); }
  void JvLinkLabel3Click() { Launch(L"JvLinkLabel3Click"); }
  void btn_WSUSClick() { Launch(L"btn_WSUSClick"); }
  void btn_WHDOWNClick() { Launch(L"btn_WHDOWNClick"); }

  // Opens the Tools sub-page "Installations-Stick schreiben".
  void btnUsbStickPageClick();
  void JvLinkLabel10Click();
  void JvLinkLabel9Click();
  void JvLinkLabel7Click();
  void JvLinkLabel8Click();
  void JvLinkLabel4Click();
  void JvLinkLabel5Click();
  void JvLinkLabel2Click();

 private:
  void Launch(const wchar_t* handler) { LaunchTool(host_, handler); }
  void Open(const std::wstring& address);
  host::PageHost& host_;
};

}  // namespace exec
