#pragma once
// The imaging and maintenance pages that start outside tools: "Setup-Medium" with the WIM
// mount driver, the Tools sub-pages "Easy-Dism" and "Update reparieren".
#include "ui/builder.h"

namespace app {
class TForm1;
}

namespace imaging {

class ToolPages {
 public:
  explicit ToolPages(app::TForm1& form);

  void btnWimmountClick();
  void btnEasyDismClick();
  void btnUpdateRepairClick();

 private:
  app::TForm1& form_;
};

}  // namespace imaging
