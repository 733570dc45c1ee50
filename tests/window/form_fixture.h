#pragma once
// Builds the real main window in a program folder of its own and answers its dialogs.
#include <windows.h>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/main_form.h"
#include "sysinfo/cpu_info_form.h"
#include "platform/dialogs.h"

namespace testing_support {

// Answers every dialog from a script and records what was shown.
class ScriptedDialogs : public platform::DialogHost {
 public:
  struct Shown {
    std::wstring text;
    platform::MsgKind kind;
    platform::MsgButtons buttons;
    bool ownerVisible = false;  // whether the window it belongs to was on screen
  };
  std::vector<Shown> messages;
  std::deque<platform::MsgResult> answers;  // empty: the first button
  std::deque<std::optional<std::wstring>> files;
  std::deque<std::optional<std::wstring>> folders;
  std::vector<platform::FileDialogRequest> fileRequests;
  std::function<void()> onMessage;  // runs when a message is shown, before it is answered

  platform::MsgResult Message(HWND owner, const std::wstring& text, platform::MsgKind kind,
                              platform::MsgButtons buttons) override;
  std::optional<std::wstring> OpenFile(HWND, const platform::FileDialogRequest&) override;
  std::optional<std::wstring> SaveFile(HWND, const platform::FileDialogRequest&) override;
  std::optional<std::wstring> BrowseFolder(HWND, const std::wstring&) override;
};

// Runs every pending message; true when a quit request was among them.
bool Pump();
// A mouse click at a point of the window's client area, as the user makes it.
void ClickAt(HWND hwnd, POINT pt);
void ClickCentre(HWND hwnd, const RECT& rc);
void DeleteTree(const std::wstring& path);
void WriteFileBytes(const std::wstring& path, const std::string& bytes);
std::string ReadFileBytes(const std::wstring& path);
bool Exists(const std::wstring& path);
bool IsFolder(const std::wstring& path);
// Creates the folder with every folder above it that is missing.
void MakeFolders(const std::wstring& path);
// Runs the action once after the given time, from the message loop (also a nested one).
void AfterMilliseconds(UINT ms, std::function<void()> action);
// Runs the action from the message loop as soon as the condition holds (looked at every
// 100 ms), or after the time-out, so a slow machine only makes the test wait longer.
void WhenTrue(std::function<bool()> condition, std::function<void()> action, UINT timeoutMs = 30000);

class FormTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The program folder: a fresh folder with a Tools folder in it.
  std::wstring dir_;
  ScriptedDialogs dialogs_;
  std::unique_ptr<app::TForm1> form_;
  std::unique_ptr<sysinfo::TForm2> cpuInfo_;

  // Creates the window; subFolder puts the program one level deeper. Built first and shown
  // by ShowForm unless the appearance says otherwise.
  app::TForm1& MakeForm(const std::wstring& subFolder = L"",
                        app::TForm1::Appearance appearance = app::TForm1::Appearance::AfterBuilding);
  void ShowForm();
  // Asks the window to close, as the user does with the close box, and lets it end.
  void CloseForm();
  std::wstring SettingsPath() const { return dir_ + L"Tools\\zhfWinMediforge_settings.xml"; }
  void ClickMenu(size_t index);
  template <class T>
  T& Get(const wchar_t* name) {
    return form_->Get<T>(name);
  }
};

}  // namespace testing_support
