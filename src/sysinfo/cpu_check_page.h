#pragma once
// Tools sub-page "CPU-Check": tells what Windows 10 needs and opens the CPU-Info window, and
// checks whether Windows 11 can be installed on this PC.
#include "host/page_host.h"
#include "sysinfo/windows11_facts.h"
#include "ui/builder.h"

namespace sysinfo {

class CpuCheckPage {
 public:
  CpuCheckPage(host::PageHost& host, ui::ControlRegistry& controls);
  void btnCPUCheckClick();
  void btnWin11CheckClick();

  // Where the Windows 11 check reads its facts; the running Windows unless a test says otherwise.
  void SetFactSource(Windows11FactSource& source) { facts_ = &source; }

 private:
  host::PageHost& host_;
  SystemWindows11Facts system_;
  Windows11FactSource* facts_ = &system_;
  ui::ListView* list_ = nullptr;  // lvWin11
  ui::Label* summary_ = nullptr;  // lblWin11Summary
};

}  // namespace sysinfo
