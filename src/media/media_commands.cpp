/*
 * Builds the text of tool paths, command lines and German error messages; nothing here touches the
 * disk or starts a process. The ISO page rules out quotation marks with ContainsQuote, tests the
 * paths, then hands the command lines to the host's runner. The toupper and mkisofs commands use
 * the same path helpers as those tests, so check and run name the same program.
 */
#include "media/media_commands.h"

#include <cwctype>

#include "host/app_paths.h"
#include "platform/command_line.h"

namespace media {
namespace {

// Escapes nothing: a quotation mark inside the text would end the argument early, so callers must
// rule it out with ContainsQuote.
std::wstring Quoted(const std::wstring& text) { return L"\"" + text + L"\""; }

std::wstring Lower(std::wstring text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  return text;
}

}  // namespace

// appDir must end in a backslash, since none is added here: "C:\App\" gives C:\App\Tools\7z.exe.
std::wstring SevenZipPath(const std::wstring& appDir) { return appDir + L"Tools\\7z.exe"; }
std::wstring ToupperPath(const std::wstring& appDir) { return appDir + L"Tools\\toupper.exe"; }
std::wstring MkisofsPath(const std::wstring& appDir) { return appDir + L"Tools\\mkisofs.exe"; }

// 7-Zip splits its command line itself and takes a backslash before a quotation mark
// literally, so its paths are only put between the marks.
std::wstring SevenZipCommand(const std::wstring& appDir, const std::wstring& isoFile, const std::wstring& target) {
  return SevenZipPath(appDir) + L" x -y " + Quoted(isoFile) + L" -o" + Quoted(target);
}

// toupper and mkisofs split their command lines by the Windows rules: a folder typed as
// "E:\" must not escape its own closing quotation mark.
std::wstring ToupperCommand(const std::wstring& appDir, const std::wstring& filesFolder) {
  return ToupperPath(appDir) + L" -i -l -v -r " + platform::QuoteArgument(filesFolder + L"\\*");
}

std::wstring IsoImagePath(const std::wstring& isoFolder) { return isoFolder + L"\\Windows.iso"; }
std::wstring IsoTemporaryImagePath(const std::wstring& isoFolder) { return IsoImagePath(isoFolder) + L".tmp"; }

std::wstring MkisofsCommand(const std::wstring& appDir, bool folderSource, const std::wstring& isoFolder,
                            const std::wstring& filesFolder) {
  // Both option strings begin with a space and end in "-o ", so the image path has to follow
  // directly, with the source folder last.
  return MkisofsPath(appDir) + (folderSource ? kOptionStringA : kOptionStringB) +
         platform::QuoteArgument(IsoImagePath(isoFolder)) + L" " + platform::QuoteArgument(filesFolder);
}

std::wstring ExplorerParameters(const std::wstring& isoFolder) { return L"/e,/ select," + Quoted(isoFolder); }

std::wstring BootWimPath(const std::wstring& folder) { return folder + L"\\sources\\boot.wim"; }
std::wstring SourcesFolderText(const std::wstring& folder) {
  return host::IncludeTrailingBackslash(folder) + L"sources\\";
}
std::wstring SourcesEiCfgText(const std::wstring& folder) { return SourcesFolderText(folder) + L"ei.cfg"; }
std::wstring MediumEiCfgPath(const std::wstring& folder) { return folder + L"\\sources\\ei.cfg"; }

bool ContainsQuote(std::wstring_view text) { return text.find(L'"') != std::wstring_view::npos; }

bool IsProtectedFolder(const std::wstring& fullPath, const std::wstring& appDir) {
  // Both sides are compared in lower case because Windows paths ignore case; stripping trailing
  // backslashes turns "C:\" into "c:", the form tested below.
  std::wstring path = Lower(fullPath);
  while (path.size() > 1 && path.back() == L'\\') path.pop_back();
  if (path.empty() || path == L"\\") return true;
  // "C:" (a drive root) and "\\server\share" (a share root)
  if (path.size() == 2 && path[1] == L':') return true;
  if (path.rfind(L"\\\\", 0) == 0) {
    // "\\server" has no backslash after its first two and "\\server\share" none after the one at
    // index 8, so both count as roots; "\\server\share\dir" goes on to the program folder check.
    const size_t server = path.find(L'\\', 2);
    if (server == std::wstring::npos || path.find(L'\\', server + 1) == std::wstring::npos) return true;
  }
  const std::wstring program = host::IncludeTrailingBackslash(Lower(appDir));
  // The added backslash ends the prefix at a whole folder name: for a program in C:\Tools\App,
  // C:\Tools matches but C:\Tool does not.
  return program.rfind(path + L"\\", 0) == 0;  // the program folder or a folder above it
}

std::wstring FilesMissingMessage(const std::wstring& folder) {
  return L"Fehler: Windows-Installationsdateien in " + folder +
         L" nicht gefunden.\rBitte erst entpacken oder Quell-Ordner angeben.";
}

std::wstring LeftAfterDeleteMessage(const std::vector<std::wstring>& left) {
  constexpr size_t kNamed = 5;
  std::wstring text = L"Fehler: Der Zielordner konnte nicht ganz gelöscht werden; es wird nichts kopiert oder "
                      L"entpackt. Übrig ist:";
  for (size_t i = 0; i < left.size() && i < kNamed; ++i) text += L"\r" + left[i];
  // With seven entries left, five are named and this line reads "und 2 weitere."
  if (left.size() > kNamed) text += L"\rund " + std::to_wstring(left.size() - kNamed) + L" weitere.";
  return text;
}

std::wstring MkisofsMissingMessage(const std::wstring& appDir) {
  return L"Fehler: mkisofs.exe in " + appDir + L"Tools nicht gefunden.";
}

}  // namespace media
