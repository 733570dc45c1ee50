#pragma once
// Tools sub-page "CPU-Check": tells what Windows 10 needs and opens the CPU-Info window.
#include "app/page_host.h"
#include "ui/builder.h"

namespace sysinfo {

class CpuCheckPage {
 public:
  CpuCheckPage(app::PageHost& host, ui::ControlRegistry& controls);
  void btnCPUCheckClick();

 private:
  app::PageHost& host_;
};

}  // namespace sysinfo
