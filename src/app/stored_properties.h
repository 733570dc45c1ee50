#pragma once
// The control properties the main window keeps between runs, in the order they are saved.
#include <array>
#include <string>

namespace app {

enum class PropertyKind { Text, Integer, Boolean };

struct StoredProperty {
  const wchar_t* component;
  const wchar_t* property;
  PropertyKind kind;
};

inline constexpr std::array<StoredProperty, 22> kStoredProperties = {{
    {L"edtWIMFile", L"Text", PropertyKind::Text},
    {L"edtName", L"Text", PropertyKind::Text},
    {L"RadioGroup1", L"ItemIndex", PropertyKind::Integer},
    {L"SV", L"Opened", PropertyKind::Boolean},
    {L"edtFileFolder", L"Text", PropertyKind::Text},
    {L"RadioButton1", L"Checked", PropertyKind::Boolean},
    {L"RadioButton2", L"Checked", PropertyKind::Boolean},
    {L"RadioButton3", L"Checked", PropertyKind::Boolean},
    {L"edtISOFolder", L"Text", PropertyKind::Text},
    {L"edtTargetDirISO", L"Text", PropertyKind::Text},
    {L"chkBypassRequirements", L"Checked", PropertyKind::Boolean},
    {L"chkLocalAccount", L"Checked", PropertyKind::Boolean},
    {L"edtAccountName", L"Text", PropertyKind::Text},
    {L"chkSkipPrivacy", L"Checked", PropertyKind::Boolean},
    {L"chkTakeRegion", L"Checked", PropertyKind::Boolean},
    {L"chkNoBitLocker", L"Checked", PropertyKind::Boolean},
    {L"rdMBR", L"Checked", PropertyKind::Boolean},
    {L"rdGPT", L"Checked", PropertyKind::Boolean},
    {L"edtVolumeLabel", L"Text", PropertyKind::Text},
    {L"chkVerify", L"Checked", PropertyKind::Boolean},
    {L"chkImageFile", L"Checked", PropertyKind::Boolean},
    {L"edtImageFile", L"Text", PropertyKind::Text},
}};

inline constexpr const wchar_t* kFormName = L"Form1";

// "Form1\edtWIMFile_Text": the form's element, then component, underscore, property.
std::wstring StoredValuePath(const StoredProperty& p);
// "Form1\" + name, for the placement values and the source choice.
std::wstring FormValuePath(const wchar_t* name);

}  // namespace app
