#pragma once
// The Tools sub-page "Installationsmedium anpassen" on an installation folder of its own,
// with the facts of a German PC given by the test.
#include "media/answer_file.h"
#include "media/install_media_page.h"
#include "window/media_fixture.h"

namespace testing_support {

// The facts of a German PC whose processor lacks POPCNT, or of one where that is unknown.
class GivenFacts : public media::SetupFactSource {
 public:
  media::SetupFacts facts{L"Testnutzer", {L"0407:00000407", L"de-DE", L"de-AT", L"de-DE"}, true};
  media::SetupFacts Read() override { return facts; }
};

inline constexpr const char* kForeign = "<?xml version=\"1.0\"?>\r\n<unattend xmlns=\"urn:schemas-microsoft-com:unattend\"/>\r\n";

class InstallMediaTest : public MediaTest {
 protected:
  void SetUp() override {
    MediaTest::SetUp();
    folder_ = dir_ + L"Medium";
    MakeInstallationFiles(folder_);
    ChooseSource(3);
    SetText(L"edtFileFolder", folder_);
    form_->InstallMedia().SetFactSource(facts_);
    UseImage(L"install.wim");
  }
  // Puts a file that the build made with wimlib-imagex into the sources folder.
  void UseImage(const std::wstring& file, const std::wstring& as = L"install.wim") {
    ASSERT_TRUE(CopyFileW((WindowsPath(MEDIFORGE_WIM_FILES) + file).c_str(), (folder_ + L"\\sources\\" + as).c_str(),
                          FALSE));
  }
  std::vector<std::vector<std::wstring>> Rows() { return Get<ui::ListView>(L"lvEditions").Rows(); }
  void TickAll(const std::wstring& name) {
    for (const wchar_t* box :
         {L"chkBypassRequirements", L"chkLocalAccount", L"chkSkipPrivacy", L"chkTakeRegion", L"chkNoBitLocker"})
      Get<ui::CheckBox>(box).SetChecked(true);
    SetText(L"edtAccountName", name);
  }
  std::wstring AnswerFile() const { return folder_ + L"\\autounattend.xml"; }
  std::wstring ErrorShown() const {
    for (const auto& m : dialogs_.messages)
      if (m.kind == platform::MsgKind::Error) return m.text;
    return L"";
  }

  std::wstring folder_;
  GivenFacts facts_;
};

}  // namespace testing_support
