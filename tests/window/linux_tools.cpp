#include "window/linux_tools.h"

#include <windows.h>

#include <cwctype>
#include <optional>

#include "platform/file_system.h"

namespace testing_support {
namespace {

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// A path for the shell between single quotation marks.
std::string Quoted(const std::string& path) {
  std::string out = "'";
  for (char c : path) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Wine learns of a new or removed drive letter only some time after the link changed, and not
// everywhere at once: for a while a folder's final path and its volume serial number still
// belong to the old drive, or one to the old and one to the new. Waits until the folder's
// final path does (or no longer does) start on the drive and what Wine reports has stayed the
// same for longer than Wine keeps its drive list, so the test sees one drive layout throughout.
void WaitForDriveView(const std::wstring& folder, const std::wstring& root, bool onDrive) {
  using View = std::optional<platform::ResolvedFolder>;
  const auto onRoot = [&](const View& v) {
    return v && v->path.size() >= root.size() && CompareStringOrdinal(v->path.c_str(), static_cast<int>(root.size()),
                                                                      root.c_str(), -1, TRUE) == CSTR_EQUAL;
  };
  const auto same = [](const View& a, const View& b) {
    return a.has_value() == b.has_value() && (!a || (a->path == b->path && a->SameFolder(*b)));
  };
  const DWORD start = GetTickCount();
  View last = platform::ResolveFolder(folder);
  DWORD steadySince = GetTickCount();
  while (GetTickCount() - start < 10000) {
    Sleep(50);
    const View now = platform::ResolveFolder(folder);
    if (!same(now, last) || onRoot(now) != onDrive) steadySince = GetTickCount();
    last = now;
    if (onRoot(now) == onDrive && GetTickCount() - steadySince > 1500) return;
  }
}

}  // namespace

std::string UnixPath(const std::wstring& path) {
  using UnixName = char*(CDECL*)(LPCWSTR);
  const auto unixName = reinterpret_cast<UnixName>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (!unixName) return "";
  char* name = unixName(path.c_str());
  return name ? name : "";
}

bool RunLinuxShell(const std::string& script, const std::wstring& marker, int timeoutMs) {
  std::wstring command = L"Z:\\bin\\sh -c \"";
  for (char c : script) command.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
  command += L"\"";
  STARTUPINFOW si{sizeof(si)};
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return false;
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  for (int waited = 0; waited < timeoutMs && !Exists(marker); waited += 100) Sleep(100);
  return Exists(marker);
}

DriveLetter::DriveLetter(wchar_t letter, const std::wstring& folder, const std::wstring& scratch)
    : root_(std::wstring(1, letter) + L":\\"), scratch_(scratch) {
  std::string driveC = UnixPath(L"C:\\");  // <prefix>/dosdevices/c:/ or <prefix>/drive_c/
  while (!driveC.empty() && driveC.back() == '/') driveC.pop_back();
  if (driveC.empty()) return;
  std::string prefix = driveC.substr(0, driveC.find_last_of('/'));
  if (prefix.size() > 11 && prefix.substr(prefix.size() - 11) == "/dosdevices") prefix.resize(prefix.size() - 11);
  link_ = prefix + "/dosdevices/" + static_cast<char>(std::towlower(letter)) + ":";
  DeleteFileW((scratch_ + L"linked").c_str());
  RunLinuxShell("ln -sfn " + Quoted(UnixPath(folder)) + " " + Quoted(link_) + " && touch " +
                    Quoted(UnixPath(scratch_) + "linked"),
                scratch_ + L"linked");
  folder_ = folder;
  WaitForDriveView(folder_, root_, true);
}

DriveLetter::~DriveLetter() {
  if (link_.empty()) return;
  DeleteFileW((scratch_ + L"unlinked").c_str());
  RunLinuxShell("rm -f " + Quoted(link_) + " && touch " + Quoted(UnixPath(scratch_) + "unlinked"),
                scratch_ + L"unlinked");
  WaitForDriveView(folder_, root_, false);
}

namespace {
// The Linux path of a link that may not exist yet: its folder's path and its name.
std::string UnixPathOfNew(const std::wstring& path) {
  const size_t cut = path.find_last_of(L'\\');
  const std::string folder = UnixPath(path.substr(0, cut));
  if (folder.empty()) return "";
  std::string name;
  for (wchar_t c : path.substr(cut + 1)) name.push_back(static_cast<char>(c));  // ASCII names only
  return folder + "/" + name;
}
}  // namespace

bool MakeUnixLink(const std::wstring& target, const std::wstring& link) {
  const std::string unixTarget = UnixPath(target), unixLink = UnixPathOfNew(link);
  if (unixTarget.empty() || unixLink.empty()) return false;
  const std::wstring marker = link + L".made";
  const bool made = RunLinuxShell("ln -s " + Quoted(unixTarget) + " " + Quoted(unixLink) + " && touch " +
                                      Quoted(unixLink + ".made"),
                                  marker);
  DeleteFileW(marker.c_str());
  return made;
}

bool RemoveUnixLink(const std::wstring& link) {
  const std::string unixLink = UnixPathOfNew(link);
  if (unixLink.empty()) return false;
  const std::wstring marker = link + L".removed";
  const bool removed = RunLinuxShell("rm -f " + Quoted(unixLink) + " && touch " + Quoted(unixLink + ".removed"), marker);
  DeleteFileW(marker.c_str());
  return removed;
}

}  // namespace testing_support
