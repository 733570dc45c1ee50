#pragma once
// The window with the keyboard alone: real key presses through SendInput, taken by a
// message loop like the program's own (window keys first, then the dialog keys).
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "window/form_fixture.h"

namespace testing_support {

// The program's message loop, for as long as messages come.
inline void PumpKeys(HWND form) {
  for (int round = 0; round < 3; ++round) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) continue;
      if (ui::HandleWindowKeys(msg) || IsDialogMessageW(form, &msg)) continue;
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    Sleep(20);
  }
}

// A window for a message: its class, and its name where the program gave it one.
inline std::string Describe(HWND hwnd) {
  char cls[64] = {};
  GetClassNameA(hwnd, cls, sizeof(cls));
  std::string text = cls;
  if (const ui::Control* control = ui::Control::FromHandle(hwnd))
    for (wchar_t c : control->Name()) text += static_cast<char>(c < 128 ? c : '?');
  return text;
}

// Presses the key with the modifiers held; the window takes it when its loop runs.
inline void SendKey(WORD key, std::vector<WORD> modifiers = {}) {
  std::vector<INPUT> inputs;
  auto add = [&inputs](WORD vk, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = vk;
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    if (vk == VK_LEFT || vk == VK_RIGHT || vk == VK_UP || vk == VK_DOWN || vk == VK_HOME || vk == VK_END ||
        vk == VK_PRIOR || vk == VK_NEXT)
      input.ki.dwFlags |= KEYEVENTF_EXTENDEDKEY;
    inputs.push_back(input);
  };
  for (WORD m : modifiers) add(m, false);
  add(key, false);
  add(key, true);
  for (auto m = modifiers.rbegin(); m != modifiers.rend(); ++m) add(*m, true);
  SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

// While it lives, another thread asks the window again and again to answer a message. A
// window that stays silent for ten seconds hangs (a slow machine answers within one): the
// test then cannot go on, since its own thread is the one caught, so the guard says after
// what and ends the test program with a failure.
class AnswerGuard {
 public:
  AnswerGuard(HWND window, std::string after) : window_(window), after_(std::move(after)) {
    watcher_ = std::thread([this] {
      while (!done_) {
        DWORD_PTR result = 0;
        if (!SendMessageTimeoutW(window_, WM_NULL, 0, 0, SMTO_NORMAL, kHangMs, &result) && IsWindow(window_)) {
          std::fprintf(stderr, "The window did not answer within %u ms after: %s\n", kHangMs, after_.c_str());
          std::fflush(stderr);
          TerminateProcess(GetCurrentProcess(), 3);
        }
        answers_++;
        Sleep(50);
      }
      finished_ = true;
    });
  }
  ~AnswerGuard() {
    done_ = true;
    // The last question is answered by the loop of whoever waits here.
    while (!finished_) {
      MSG msg;
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      }
      Sleep(10);
    }
    watcher_.join();
  }
  // How many questions the window answered so far.
  int Answers() const { return answers_; }
  static constexpr UINT kHangMs = 10000;

 private:
  HWND window_;
  std::string after_;
  std::atomic<bool> done_{false}, finished_{false};
  std::atomic<int> answers_{0};
  std::thread watcher_;
};

class KeyboardTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    MakeForm();
    ShowForm();
    SetForegroundWindow(form_->Handle());
    PumpKeys(form_->Handle());
  }
  // Presses the key with the modifiers held, and lets the window take it.
  void Key(WORD key, std::vector<WORD> modifiers = {}) {
    SendKey(key, std::move(modifiers));
    PumpKeys(form_->Handle());
  }
  // Tab until the window has the focus; false when forty presses did not reach it.
  bool TabTo(HWND target) {
    for (int i = 0; i < 40 && GetFocus() != target; ++i) Key(VK_TAB);
    return GetFocus() == target;
  }
  int Page() { return form_->PageControl1().ActivePageIndex(); }
  ui::CategoryButtons& Menu() { return Get<ui::CategoryButtons>(L"CategoryButtons1"); }
  // Where the Tab key starts on the page on show, as the window puts it there.
  void FocusShownPage() { static_cast<ui::CustomWindow&>(*form_).FocusShownContent(); }
};

}  // namespace testing_support
