#include "media/usb_stick_commands.h"

#include <cwctype>

#include "media/usb_disks.h"
#include "platform/command_line.h"
#include "usbwriter/volume_label.h"

namespace media {

std::wstring UsbWriterPath(const std::wstring& appDir) { return appDir + kUsbWriterFile; }

std::wstring UsbWriterListCommand(const std::wstring& appDir) { return UsbWriterPath(appDir) + L" --list"; }

std::wstring UsbWriterParameters(const StickChoices& choices, const std::wstring& folder, const std::wstring& target,
                                 std::optional<unsigned long long> imageBytes) {
  std::wstring label;
  for (wchar_t c : choices.label) label.push_back(c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - 32) : c);
  std::wstring parameters = std::wstring(L"--scheme ") + (choices.gpt ? L"gpt" : L"mbr");
  parameters += L" --label " + platform::QuoteArgument(label);
  if (choices.verify) parameters += L" --verify";
  if (imageBytes) parameters += L" --size " + std::to_wstring(*imageBytes);
  parameters += L" " + platform::QuoteArgument(folder) + L" " + platform::QuoteArgument(target);
  return parameters;
}

bool ValidVolumeLabel(std::wstring_view label) { return usbwriter::FatVolumeLabel(label).has_value(); }

unsigned long long ImageFileBytes(unsigned long long filesBytes) {
  constexpr unsigned long long kGiB = 1ull << 30;
  return (filesBytes + kGiB + kGiB - 1) / kGiB * kGiB;
}

bool PathInFolder(std::wstring_view path, std::wstring_view folder) {
  while (!folder.empty() && (folder.back() == L'\\' || folder.back() == L'/')) folder.remove_suffix(1);
  if (folder.empty() || path.size() <= folder.size()) return false;
  for (size_t i = 0; i < folder.size(); ++i) {
    const wchar_t a = path[i] == L'/' ? L'\\' : path[i], b = folder[i] == L'/' ? L'\\' : folder[i];
    if (std::towupper(a) != std::towupper(b)) return false;
  }
  return path[folder.size()] == L'\\' || path[folder.size()] == L'/';
}

std::wstring EraseQuestion(const std::wstring& diskName) {
  return L"Alle Daten auf " + diskName + L" werden gelöscht. Fortfahren?";
}

std::wstring UsbWriterMissingMessage(const std::wstring& appDir) {
  return L"Fehler: usbwriter.exe in " + appDir + L"Tools nicht gefunden.";
}

std::wstring FolderWithSize(const std::wstring& folder, unsigned long long bytes) {
  return folder + L" (" + Gigabytes(bytes) + L")";
}

}  // namespace media
