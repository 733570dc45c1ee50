#pragma once
// The main window with stand-in tools, for the installation-media pages.
#include "window/form_fixture.h"
#include "window/standin_support.h"

namespace testing_support {

// A path the build gave with forward slashes (an ASCII path below Z:), as Windows writes it.
inline std::wstring WindowsPath(std::string path) {
  for (char& c : path)
    if (c == '/') c = '\\';
  return std::wstring(path.begin(), path.end());
}

class MediaTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    MakeForm();
    ShowForm();
  }
  std::wstring Tool(const wchar_t* name) const { return dir_ + L"Tools\\" + name; }
  void Click(const wchar_t* button) {
    SendMessageW(Get<ui::Control>(button).Handle(), BM_CLICK, 0, 0);
    Pump();
  }
  void ChooseSource(int which) {
    Click(which == 1 ? L"RadioButton1" : which == 2 ? L"RadioButton2" : L"RadioButton3");
  }
  void SetText(const wchar_t* control, const std::wstring& text) { Get<ui::Control>(control).SetText(text); }
  std::wstring Status() { return form_->StatusBar().Text(); }
  // A folder with the files a Windows installation medium needs here.
  void MakeInstallationFiles(const std::wstring& folder) {
    CreateDirectoryW(folder.c_str(), nullptr);
    CreateDirectoryW((folder + L"\\sources").c_str(), nullptr);
    WriteFileBytes(folder + L"\\sources\\boot.wim", "boot");
  }
  // Installation files the ISO writer can make bootable: the BIOS and UEFI boot programs.
  void MakeBootableInstallationFiles(const std::wstring& folder) {
    MakeInstallationFiles(folder);
    CreateDirectoryW((folder + L"\\boot").c_str(), nullptr);
    WriteFileBytes(folder + L"\\boot\\etfsboot.com", std::string(4096, '\xEB'));
    for (const wchar_t* sub : {L"\\efi", L"\\efi\\microsoft", L"\\efi\\microsoft\\boot"})
      CreateDirectoryW((folder + sub).c_str(), nullptr);
    std::string efi(1474560, '\0');  // a FAT floppy's size, and a boot sector's mark
    efi[510] = '\x55';
    efi[511] = '\xAA';
    WriteFileBytes(folder + L"\\efi\\microsoft\\boot\\efisys.bin", efi);
  }
  std::vector<std::wstring> MessageTexts() const {
    std::vector<std::wstring> texts;
    for (const auto& m : dialogs_.messages) texts.push_back(m.text);
    return texts;
  }
  // Status line and shown page at every output line the runner delivers.
  struct Moment {
    std::wstring status;
    int page;
  };
  std::vector<Moment> moments_;
  void WatchRunner() {
    platform::ConsoleProcess& runner = form_->Jobs().JvCreateProcess1();
    auto original = runner.onRead;
    runner.onRead = [this, original](std::wstring_view text, bool newLine) {
      original(text, newLine);
      moments_.push_back({form_->StatusBar().Text(), form_->PageControl1().ActivePageIndex()});
    };
  }
};

}  // namespace testing_support
