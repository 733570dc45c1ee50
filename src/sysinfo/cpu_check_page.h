#pragma once
// Tools sub-page "CPU-Check": tells what Windows 10 needs and opens the CPU-Info window.
#include "ui/builder.h"

namespace app {
class TForm1;
}

namespace sysinfo {

class CpuCheckPage {
 public:
  explicit CpuCheckPage(app::TForm1& form);
  void btnCPUCheckClick();

 private:
  app::TForm1& form_;
};

}  // namespace sysinfo
