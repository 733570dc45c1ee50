/*
 * Builds the stick writer's command lines, checks the label and paths a user typed, and composes
 * message texts. Nothing here touches the disk or starts a process: the functions work on strings
 * and sizes alone, and callers test whether files exist. A label should pass ValidVolumeLabel
 * before it goes into UsbWriterParameters, which does not check it.
 */
#include "media/usb_stick_commands.h"

#include <cwctype>

#include "media/usb_disks.h"
#include "platform/command_line.h"
#include "usbwriter/volume_label.h"

namespace media {

// appDir must end in a backslash, since none is added here.
std::wstring UsbWriterPath(const std::wstring& appDir) { return appDir + kUsbWriterFile; }

std::wstring UsbWriterListCommand(const std::wstring& appDir) { return UsbWriterPath(appDir) + L" --list"; }

std::wstring UsbWriterParameters(const StickChoices& choices, const std::wstring& folder, const std::wstring& target,
                                 std::optional<unsigned long long> imageBytes) {
  std::wstring label;
  // Only a-z is shifted, independent of the locale; other characters pass unchanged.
  for (wchar_t c : choices.label) label.push_back(c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - 32) : c);
  std::wstring parameters = std::wstring(L"--scheme ") + (choices.gpt ? L"gpt" : L"mbr");
  parameters += L" --label " + platform::QuoteArgument(label);
  if (choices.verify) parameters += L" --verify";
  // The size is passed only when the caller gives one, which it does for an image file, not for a
  // disk.
  if (imageBytes) parameters += L" --size " + std::to_wstring(*imageBytes);
  parameters += L" " + platform::QuoteArgument(folder) + L" " + platform::QuoteArgument(target);
  return parameters;
}

bool NoFolderChosen(std::wstring_view folder) { return folder.find_first_not_of(L" \t") == std::wstring_view::npos; }

std::vector<std::wstring> InstallImagePaths(const std::wstring& folder) {
  return {folder + L"\\sources\\install.wim", folder + L"\\sources\\install.esd", folder + L"\\sources\\install.swm"};
}

bool IsFullPath(std::wstring_view path) {
  const auto slash = [&path](size_t i) { return i < path.size() && (path[i] == L'\\' || path[i] == L'/'); };
  const auto letter = [](wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); };
  if (path.size() >= 3 && letter(path[0]) && path[1] == L':' && slash(2)) return true;
  if (!slash(0) || !slash(1)) return false;
  // A share: a server's name, a share's name and a name inside it.
  size_t i = 2;
  // For "\\server\share\x" the first round ends behind "server\", the second behind "share\". An
  // empty name, as in "\\server\\x", fails.
  for (int part = 0; part < 2; ++part) {
    const size_t start = i;
    while (i < path.size() && !slash(i)) ++i;
    if (i == start || !slash(i)) return false;
    ++i;
  }
  // Something must follow the share: "\\server\share\" alone is refused.
  return i < path.size();
}

bool ValidVolumeLabel(std::wstring_view label) { return usbwriter::FatVolumeLabel(label).has_value(); }

unsigned long long ImageFileBytes(unsigned long long filesBytes) {
  constexpr unsigned long long kGiB = 1ull << 30;
  // Room ends up between 1 GiB and just under 2 GiB: files of 4.5 GiB give 6 GiB, and exactly 5
  // GiB also gives 6.
  return (filesBytes + kGiB + kGiB - 1) / kGiB * kGiB;
}

// Compares text only, so ".." or links are not resolved. The folder itself does not count as
// inside.
bool PathInFolder(std::wstring_view path, std::wstring_view folder) {
  while (!folder.empty() && (folder.back() == L'\\' || folder.back() == L'/')) folder.remove_suffix(1);
  if (folder.empty() || path.size() <= folder.size()) return false;
  for (size_t i = 0; i < folder.size(); ++i) {
    const wchar_t a = path[i] == L'/' ? L'\\' : path[i], b = folder[i] == L'/' ? L'\\' : folder[i];
    if (std::towupper(a) != std::towupper(b)) return false;
  }
  // The separator keeps "D:\Windows\a.img" from matching the folder "D:\Win".
  return path[folder.size()] == L'\\' || path[folder.size()] == L'/';
}

std::wstring EraseQuestion(const std::wstring& diskName) {
  return L"Alle Daten auf " + diskName + L" werden gelöscht. Fortfahren?";
}

std::wstring UsbWriterMissingMessage(const std::wstring& appDir) {
  return L"Fehler: usbwriter.exe in " + appDir + L"Tools nicht gefunden.";
}

std::wstring FolderWithSize(const std::wstring& folder, unsigned long long bytes) {
  // Tenths of a MB (10^6 bytes), rounded as the GB are; from what rounds to 1000,0 MB on, GB.
  const unsigned long long tenths = bytes / 100'000 + (bytes % 100'000 >= 50'000 ? 1 : 0);
  // 999,950,000 bytes round to 10,000 tenths and so show as "1,0 GB"; one byte less shows "999,9
  // MB".
  const std::wstring size =
      tenths >= 10'000 ? Gigabytes(bytes) : std::to_wstring(tenths / 10) + L"," + std::to_wstring(tenths % 10) + L" MB";
  return folder + L" (" + size + L")";
}

}  // namespace media
