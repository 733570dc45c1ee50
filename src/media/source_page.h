#pragma once
// Page "1. Vorbereitungen": where the Windows installation files come from.
#include "ui/builder.h"

namespace app {
class TForm1;
}

namespace media {

class SourcePage {
 public:
  SourcePage(app::TForm1& form, ui::TabPage& page);

  void RadioButton1Click();
  void RadioButton2Click();
  void RadioButton3Click();

 private:
  void EnableCopy(bool enabled);
  app::TForm1& form_;
};

}  // namespace media
