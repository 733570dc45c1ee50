#pragma once
// Tools sub-page "Installationsmedium anpassen": the editions the image of the installation
// files holds, and the answer file autounattend.xml in the root of those files.
#include <vector>

#include "host/page_host.h"
#include "media/answer_file.h"
#include "media/setup_facts.h"
#include "ui/builder.h"

namespace media {

class InstallMediaPage {
 public:
  InstallMediaPage(host::PageHost& host, ui::ControlRegistry& controls);

  void btnReadEditionsClick();
  void btnWriteAnswerFileClick();
  void btnRemoveAnswerFileClick();
  void tabInstallMediaShow();

  // Where the page reads the user, region and processor; the running Windows unless a test
  // says otherwise.
  void SetFactSource(SetupFactSource& source);

 private:
  // The installation files folder, or nothing after the error box when it holds none.
  std::optional<std::wstring> InstallationFolder();
  // The image file of the folder (install.wim, .esd or the first part of a split set).
  std::optional<std::wstring> ImageFile(const std::wstring& folder) const;
  std::optional<std::vector<WimImage>> ReadImages(const std::wstring& imageFile) const;
  AnswerChoices Choices() const;
  void ShowProcessorNote();

  host::PageHost& host_;
  SystemSetupFacts system_;
  SetupFactSource* facts_ = &system_;
  ui::ListView* editions_ = nullptr;
  ui::CheckBox* bypass_ = nullptr;
  ui::CheckBox* localAccount_ = nullptr;
  ui::CheckBox* privacy_ = nullptr;
  ui::CheckBox* region_ = nullptr;
  ui::CheckBox* bitLocker_ = nullptr;
  ui::Edit* accountName_ = nullptr;
  ui::Label* processorNote_ = nullptr;
};

}  // namespace media
