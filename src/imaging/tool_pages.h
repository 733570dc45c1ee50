#pragma once
// The imaging and maintenance pages that start outside tools: "Setup-Medium" with the WIM
// mount driver, the Tools sub-pages "Easy-Dism" and "Update reparieren".
#include "app/page_host.h"
#include "ui/builder.h"

namespace imaging {

class ToolPages {
 public:
  ToolPages(app::PageHost& host, ui::ControlRegistry& controls);

  void btn_NTLiteClick();
  void btnWimmountClick();
  void btnEasyDismClick();
  void btnUpdateRepairClick();

 private:
  app::PageHost& host_;
};

}  // namespace imaging
