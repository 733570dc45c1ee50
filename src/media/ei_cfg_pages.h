#pragma once
// The Tools sub-pages for the edition file ei.cfg: the template and the medium's copy.
#include "ui/builder.h"

namespace app {
class TForm1;
}

namespace media {

class EiCfgPages {
 public:
  explicit EiCfgPages(app::TForm1& form);

 private:
  app::TForm1& form_;
};

}  // namespace media
