/*
 * Turns the stick writer's listing into the disks a user may pick, and formats their names, sizes
 * and messages. Lines go through ParseDiskList into DiskFacts, and OfferDisks turns these into
 * list entries with a refusal mark where a protected drive is on the disk. The helpers hold no
 * state, so the facts can be judged again later against other protected drives without a new
 * listing. Malformed lines are dropped silently, not reported.
 */
#include "media/usb_disks.h"

#include <algorithm>
#include <cwctype>

namespace media {
namespace {

// Empty fields are kept, so a line ending in a tab yields a last empty field. The views point into
// the caller's line, which must outlive them.
std::vector<std::wstring_view> SplitTabs(std::wstring_view line) {
  std::vector<std::wstring_view> fields;
  for (;;) {
    const size_t tab = line.find(L'\t');
    fields.push_back(line.substr(0, tab));
    if (tab == std::wstring_view::npos) return fields;
    line.remove_prefix(tab + 1);
  }
}

std::wstring_view Trim(std::wstring_view text) {
  while (!text.empty() && static_cast<unsigned>(text.front()) <= 32) text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned>(text.back()) <= 32) text.remove_suffix(1);
  return text;
}

// Digits only, without overflow.
std::optional<unsigned long long> Number(std::wstring_view text) {
  text = Trim(text);
  // 19 digits reach at most 9,999,999,999,999,999,999, which fits in 64 bits; 20 digits might not.
  // Leading zeros count towards the limit.
  if (text.empty() || text.size() > 19) return std::nullopt;
  unsigned long long value = 0;
  for (wchar_t c : text) {
    if (c < L'0' || c > L'9') return std::nullopt;
    value = value * 10 + static_cast<unsigned>(c - L'0');
  }
  return value;
}

// "E: F:" into E and F; nothing when any part is not a letter with a colon.
std::optional<std::vector<wchar_t>> Letters(std::wstring_view text) {
  std::vector<wchar_t> letters;
  text = Trim(text);
  // Blank text skips the loop and gives an empty list, which is a valid answer (a disk without
  // letters) and differs from nullopt.
  while (!text.empty()) {
    const size_t blank = text.find(L' ');
    const std::wstring_view part = text.substr(0, blank);
    if (part.size() != 2 || part[1] != L':') return std::nullopt;
    const wchar_t letter = static_cast<wchar_t>(std::towupper(part[0]));
    if (letter < L'A' || letter > L'Z') return std::nullopt;
    letters.push_back(letter);
    text = blank == std::wstring_view::npos ? std::wstring_view() : Trim(text.substr(blank));
  }
  return letters;
}

bool Holds(const DiskFacts& disk, wchar_t letter) {
  // 0 stands for "no such drive" and must match no disk.
  return letter != 0 && std::find(disk.letters.begin(), disk.letters.end(), letter) != disk.letters.end();
}

}  // namespace

std::vector<DiskFacts> ParseDiskList(const std::vector<std::wstring>& lines) {
  std::vector<DiskFacts> disks;
  for (const std::wstring& line : lines) {
    const std::vector<std::wstring_view> fields = SplitTabs(line);
    if (fields.size() < 3 || fields.size() > 4) continue;
    const auto number = Number(fields[0]);
    const auto size = Number(fields[1]);
    // A line may lack the fourth field altogether; it then counts as a disk without letters.
    const auto letters = Letters(fields.size() == 4 ? fields[3] : std::wstring_view());
    if (!number || *number > 9999 || !size || !letters) continue;
    const int n = static_cast<int>(*number);
    // The first line for a number wins, so a disk number identifies one entry only.
    if (std::any_of(disks.begin(), disks.end(), [n](const DiskFacts& d) { return d.number == n; })) continue;
    disks.push_back(DiskFacts{n, BusType::Usb, *size, std::wstring(Trim(fields[2])), *letters});
  }
  return disks;
}

std::vector<OfferedDisk> OfferDisks(const std::vector<DiskFacts>& disks, const ProtectedDrives& drives) {
  std::vector<OfferedDisk> offered;
  for (const DiskFacts& disk : disks) {
    if (disk.bus != BusType::Usb || disk.sizeBytes == 0) continue;
    // The first match decides: a disk with both Windows and the program on it is marked
    // HoldsWindows.
    DiskRefusal refusal = DiskRefusal::None;
    if (Holds(disk, drives.windows)) refusal = DiskRefusal::HoldsWindows;
    else if (Holds(disk, drives.program)) refusal = DiskRefusal::HoldsProgram;
    else if (Holds(disk, drives.installation)) refusal = DiskRefusal::HoldsInstallationFiles;
    offered.push_back(OfferedDisk{disk.number, disk.sizeBytes, DiskName(disk), refusal});
  }
  return offered;
}

std::wstring DiskName(const DiskFacts& disk) {
  std::wstring name = disk.vendorProduct.empty() ? L"USB-Datenträger " + std::to_wstring(disk.number)
                                                 : disk.vendorProduct;
  name += L", " + Gigabytes(disk.sizeBytes);
  if (!disk.letters.empty()) {
    name += L",";
    for (wchar_t letter : disk.letters) name += std::wstring(L" ") + letter + L":";
  }
  return name;
}

std::wstring Gigabytes(unsigned long long bytes) {
  // Rounds half up on the remainder, as adding 50,000,000 to bytes first could overflow.
  // 15,950,000,000 gives 159 and a remainder of 50,000,000, so 160 tenths: "16,0 GB".
  const unsigned long long tenths = bytes / 100'000'000 + (bytes % 100'000'000 >= 50'000'000 ? 1 : 0);
  return std::to_wstring(tenths / 10) + L"," + std::to_wstring(tenths % 10) + L" GB";
}

std::wstring PhysicalDrivePath(int number) { return L"\\\\.\\PhysicalDrive" + std::to_wstring(number); }

wchar_t DriveLetterOf(std::wstring_view path) {
  // Without its four-character prefix "\\?\E:\x" reads as "E:\x". A share such as "\\server\share"
  // has no colon in second place and gives 0.
  if (path.starts_with(L"\\\\?\\") || path.starts_with(L"\\\\.\\")) path.remove_prefix(4);
  if (path.size() < 2 || path[1] != L':') return 0;
  const wchar_t letter = static_cast<wchar_t>(std::towupper(path[0]));
  return letter >= L'A' && letter <= L'Z' ? letter : 0;
}

// The reason is ignored: one text covers all three refusals.
std::wstring DiskRefusalMessage(DiskRefusal) {
  return L"Fehler: Dieser Datenträger enthält Windows, das Programm oder die Installationsdateien und wird nicht "
         L"beschrieben.";
}

unsigned long long StickBytesNeeded(unsigned long long filesBytes) { return filesBytes + (1ull << 20); }

std::wstring StickTooSmallMessage(unsigned long long stickBytes, unsigned long long neededBytes) {
  return L"Fehler: Der USB-Stick ist zu klein. Er fasst " + Gigabytes(stickBytes) +
         L", die Installationsdateien brauchen mindestens " + Gigabytes(neededBytes) + L".";
}

}  // namespace media
