/*
 * Shows the computer's properties as formatted, read-only text in a modal window. ShowModal
 * centres the window, has it filled, disables the owner and runs its own message loop until modal_
 * turns false. The button, Escape and WM_CLOSE all lead to EndModal, which hides the window and
 * keeps it for the next showing. To fill it, the form hands itself to ListProperties as the
 * receiver of the lines, which AddInfoLine writes.
 */
#include "sysinfo/cpu_info_form.h"

#include "platform/scope_exit.h"
#include "sysinfo/processor_info.h"
#include "ui/dpi.h"

namespace sysinfo {
namespace {

using ui::Kind;
constexpr ui::FontSpec kFormFont{L"Tahoma", 11, false, false};
constexpr ui::FontSpec kInfoFont{L"MS Sans Serif", 16, false, false};
constexpr COLORREF kMaroon = RGB(128, 0, 0);

const ui::ControlRow<TForm2> kRows[] = {
    {{.kind = Kind::Panel, .name = L"Panel1", .x = 8, .y = 8, .w = 465, .h = 281}},
    {{.kind = Kind::Button, .name = L"btnExit", .parent = L"Panel1", .x = 4, .y = 246, .w = 121, .h = 25,
      .text = L"Schließen", .font = kFormFont},
     &TForm2::btnExitClick},
    // Read-only: a report to read, scroll and copy from, not a text to type into.
    {{.kind = Kind::RichEdit, .name = L"reInfo", .parent = L"Panel1", .x = 4, .y = 5, .w = 457, .h = 233,
      .font = kInfoFont, .flags = ui::kReadOnly}},
};

std::wstring Indent(int depth) { return depth > 0 ? std::wstring(static_cast<size_t>(depth) * 4, L' ') : L""; }

}  // namespace

TForm2::TForm2(HWND owner) : CustomWindow(L"Form2"), owner_(owner) {
  SetBackground(GetSysColor(COLOR_BTNFACE));
  const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
  const UINT dpi = ui::DpiOf(owner);
  RECT rc{0, 0, ui::Scale(kClientWidth, dpi), ui::Scale(kClientHeight, dpi)};
  // Grows the client area to the full window and moves left and top below zero, which is why the
  // size passed on is taken from differences.
  AdjustWindowRectExForDpi(&rc, style, FALSE, WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT, dpi);
  CreateCustom(owner, style, WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT, L"CPU-Info",
               RECT{0, 0, rc.right - rc.left, rc.bottom - rc.top});
  ui::BuildControls<TForm2>(controls_, *this, *this, kRows);
  info_ = &controls_.Get<ui::RichEdit>(L"reInfo");
}

TForm2::~TForm2() {
  // Windows destroys an owned window along with its owner, so the handle may already be dead here.
  if (hwnd_ && IsWindow(hwnd_)) DestroyWindow(hwnd_);
}

void TForm2::ShowModal() {
  // Centred over the main window.
  RECT ownerRect{}, self{};
  GetWindowRect(owner_, &ownerRect);
  GetWindowRect(hwnd_, &self);
  const int w = self.right - self.left, h = self.bottom - self.top;
  // An owner reaching from 100 to 1100 and a window 500 wide give 100 + (1000 - 500) / 2 = 350 as
  // the left edge.
  SetWindowPos(hwnd_, nullptr, ownerRect.left + (ownerRect.right - ownerRect.left - w) / 2,
               ownerRect.top + (ownerRect.bottom - ownerRect.top - h) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  ui::Fire([this] { FormShow(); });
  modal_ = true;
  EnableWindow(owner_, FALSE);
  ShowWindow(hwnd_, SW_SHOW);
  SetFocus(controls_.Get<ui::Button>(L"btnExit").Handle());  // Enter, Space or Esc closes it
  MSG msg;
  // GetMessageW returns 0 for WM_QUIT and -1 for an error; both leave the loop with modal_ still
  // true.
  while (modal_ && GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (ui::HandleWindowKeys(msg) || IsDialogMessageW(hwnd_, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  // This loop has taken WM_QUIT off the queue, so it is posted again for the outer loop to end as
  // well.
  if (modal_) PostQuitMessage(static_cast<int>(msg.wParam));  // the program is ending
  EndModal();
}

void TForm2::EndModal() {
  // After a normal close the call at the end of ShowModal stops here and does not activate the
  // owner a second time.
  if (!IsWindowVisible(hwnd_) && !modal_) return;
  modal_ = false;
  // Enabled before the window is hidden: with the owner still disabled, Windows would activate
  // some other window instead.
  EnableWindow(owner_, TRUE);
  ShowWindow(hwnd_, SW_HIDE);
  SetActiveWindow(owner_);
}

void TForm2::FormShow() { Fill(ComputerInfo()); }

void TForm2::Fill(const PropertyObject& computerInfo) {
  SendMessageW(info_->Handle(), WM_SETREDRAW, FALSE, 0);
  HCURSOR previous = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  const platform::ScopeExit finish([this, previous] {
    SendMessageW(info_->Handle(), WM_SETREDRAW, TRUE, 0);
    // Turning redrawing on again does not paint what changed meanwhile, so the whole control is
    // invalidated.
    InvalidateRect(info_->Handle(), nullptr, TRUE);
    info_->CaretToStart();
    SetCursor(previous ? previous : LoadCursorW(nullptr, IDC_ARROW));
  });
  info_->Clear();
  ListProperties(computerInfo, L"", -1, *this);
}

void TForm2::AddInfoLine(const std::wstring& category, const std::wstring& name, const std::wstring& value, int depth) {
  if (category.empty()) return;
  // The break comes before a line, not after it, so the report does not end with one.
  if (!info_->Text().empty()) info_->AddEmptyLine();
  if (category != lastCategory_) {
    info_->Append(Indent(depth) + category + L":", true, kMaroon, 14);
    info_->AddEmptyLine();
    lastCategory_ = category;
  }
  info_->Append(Indent(depth) + L"  " + name + L":\t", true, RGB(0, 0, 0), 8);
  info_->Append(value.empty() ? L"(none)" : value, false, RGB(0, 0, 0), 8);
}

void TForm2::btnExitClick() { EndModal(); }

bool TForm2::OnWindowKey(const MSG& msg) {
  if (msg.message != WM_KEYDOWN || msg.wParam != VK_ESCAPE) return false;
  ui::Fire([this] { btnExitClick(); });
  return true;
}

LRESULT TForm2::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_CLOSE) {
    EndModal();  // hidden, not destroyed: it lives until the program ends
    // Returning without the base class keeps the default handling of WM_CLOSE from destroying the
    // window.
    return 0;
  }
  return CustomWindow::HandleMessage(msg, wParam, lParam);
}

}  // namespace sysinfo
