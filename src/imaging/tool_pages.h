#pragma once
// The imaging and maintenance pages that start outside tools: "Setup-Medium" with the WIM
// mount driver and the way to "Installationsmedium anpassen", the Tools sub-pages "Easy-Dism" and "Update reparieren".
#include "host/page_host.h"
#include "ui/builder.h"

namespace imaging {

class ToolPages {
 public:
  ToolPages(host::PageHost& host, ui::ControlRegistry& controls);

  void btn_NTLiteClick();
  void btnWimmountClick();
  void btnInstallMediaClick();
  void btnEasyDismClick();
  void btnUpdateRepairClick();

 private:
  host::PageHost& host_;
};

}  // namespace imaging
