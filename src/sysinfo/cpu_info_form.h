#pragma once
// The window "CPU-Info": a listing of the processor's features, shown modally over the
// main window.
#include <string>

#include "sysinfo/property_listing.h"
#include "ui/builder.h"

namespace sysinfo {

class TForm2 : public ui::CustomWindow, private InfoLineSink {
 public:
  static constexpr int kClientWidth = 481;
  static constexpr int kClientHeight = 296;

  // Created hidden, owned by the main window.
  explicit TForm2(HWND owner);
  ~TForm2() override;

  // Shows the window centred over its owner and returns when it is closed.
  void ShowModal();
  bool Modal() const { return modal_; }
  // Fills the listing from the given source (the processor's own values when shown).
  void Fill(const PropertyObject& computerInfo);

  void FormShow();
  void btnExitClick();
  ui::RichEdit& reInfo() { return *info_; }
  ui::ControlRegistry& Controls() { return controls_; }

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
  // Esc closes the window, as "Schließen" does.
  bool OnWindowKey(const MSG& msg) override;

 private:
  void BeginWalk() override { lastCategory_.clear(); }
  void AddInfoLine(const std::wstring& category, const std::wstring& name, const std::wstring& value,
                   int depth) override;
  void EndModal();

  HWND owner_;
  ui::ControlRegistry controls_;
  ui::RichEdit* info_ = nullptr;
  std::wstring lastCategory_;
  bool modal_ = false;
};

}  // namespace sysinfo
