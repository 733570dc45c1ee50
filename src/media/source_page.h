#pragma once
// Page "1. Vorbereitungen": where the Windows installation files come from.
#include "host/page_host.h"
#include "ui/builder.h"

namespace media {

class SourcePage {
 public:
  SourcePage(host::PageHost& host, ui::ControlRegistry& controls, ui::TabPage& page);

  void RadioButton1Click();
  void RadioButton2Click();
  void RadioButton3Click();
  void btnStartClick();
  // Copies the DVD or unpacks the ISO file into the target folder; nothing for a folder.
  void PrepareFiles(const std::wstring& target, const std::wstring& isoFile);

  std::wstring InstallationFilesFolder();

 private:
  void EnableCopy(bool enabled);
  void CopyDvd(const std::wstring& target);
  void UnpackIso(const std::wstring& target, const std::wstring& isoFile);
  // Refuses a target folder the copy must not use (message shown); true when it is usable.
  bool TargetUsable(const std::wstring& target, const std::wstring& isoFile);
  // Whether the chosen source can be copied or unpacked now (its message shown when not).
  bool SourceReady(const std::wstring& isoFile);
  // Asks whether to delete the installation files already in the target; deletes on Yes
  // unless the folder is one that must never be emptied.
  enum class Answer { Deleted, Declined, Refused };
  Answer AskAndDeleteTarget(const std::wstring& target, const std::wstring& isoFile);
  host::PageHost& host_;
  ui::RadioButton* dvdSource_ = nullptr;     // RadioButton1
  ui::RadioButton* isoSource_ = nullptr;     // RadioButton2
  ui::RadioButton* folderSource_ = nullptr;  // RadioButton3
  ui::DriveList* dvdDrive_ = nullptr;        // JvDriveCombo1
  ui::PickerEdit* isoFile_ = nullptr;        // edtISOFolder
  ui::PickerEdit* sourceFolder_ = nullptr;   // edtFileFolder
  ui::PickerEdit* targetFolder_ = nullptr;   // edtTargetDirFiles
  ui::Button* start_ = nullptr;              // btnStart
};

}  // namespace media
