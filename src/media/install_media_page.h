#pragma once
// Tools sub-page "Installationsmedium anpassen": the editions the image of the installation
// files holds, and the answer file autounattend.xml in the root of those files.
#include <functional>
#include <vector>

#include "host/page_host.h"
#include "media/answer_file.h"
#include "media/setup_facts.h"
#include "ui/builder.h"

namespace media {

// Runs on the thread that reads the editions, before it reads; tests hold the reading there.
void SetWhileReadingImagesForTesting(std::function<void()> action);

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
  // Reads on a thread of its own while the window goes on answering, with the page's
  // buttons off: a hostile description costs the reader time, never the window.
  WimReading ReadImages(const std::wstring& imageFile);
  // The images of the folder's image file; empty when there is none or it is refused.
  std::vector<WimImage> ImagesForAnswerFile(const std::wstring& folder);
  // Moves a file that is not this program's own, unchanged, to ".bak" after asking; false
  // when it stays (declined, or a ".bak" is in the way).
  bool KeepForeignAnswerFile(const std::wstring& path, const std::wstring& question);
  AnswerChoices Choices() const;
  void ShowProcessorNote();
  void ShowRegionNote(const std::wstring& text);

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
  ui::Label* regionNote_ = nullptr;
  std::vector<ui::Button*> buttons_;
};

}  // namespace media
