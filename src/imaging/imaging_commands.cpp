/*
 * Builds the strings the imaging pages work with: paths below the program folder, command lines
 * for the downloader and DISM, the lines of the VHD batch file, and the German messages. The
 * functions keep no state and touch no files, so a page passes in its folder and field texts and
 * acts on the result. The VHD helpers belong together: the target is split into drive part and
 * file name, size and name are checked, and only then are they put into the script.
 */
#include "imaging/imaging_commands.h"

#include "host/app_paths.h"
#include "platform/command_line.h"

namespace imaging {

// appDir must end in a backslash, because the folder constants start without one. The result ends
// in one too, so callers append a file name directly: "C:\App\" with is64Bit gives
// "C:\App\Tools\GetWaikTools\ADK_6\amd64\Dism\".
std::wstring DismFolder(const std::wstring& appDir, bool is64Bit) {
  return appDir + kAdkFolder + (is64Bit ? L"\\amd64\\Dism\\" : L"\\x86\\Dism\\");
}

std::wstring DismExePath(const std::wstring& appDir, bool is64Bit) { return DismFolder(appDir, is64Bit) + L"dism.exe"; }

// The -folder value has no closing backslash on purpose: under the Windows splitting rules a
// backslash right before the quotation mark would escape it.
std::wstring GetWaikCommand(const std::wstring& appDir) {
  return appDir + L"Tools\\GetWaikTools\\GetWaikTools.exe -win10dism -silent -folder:\"" + appDir +
         L"Tools\\GetWaikTools\"";
}

// The German words must match the items of the capture page's list. A renamed item would not fail
// but quietly turn into maximum.
std::wstring CompressionArgument(const std::wstring& choice) {
  if (choice == L"keine") return L"none";
  if (choice == L"schnell") return L"fast";
  return L"maximum";
}

// Only target and name are free text and need quoting; the drive is a single letter and the
// compression one of three fixed words. The caller must rule out a NUL drive first.
std::wstring DismCaptureParameters(const std::wstring& target, wchar_t drive, const std::wstring& name,
                                   const std::wstring& compression) {
  // DISM splits its command line by the Windows rules: a target "D:\\WIM\\" or a name ending in
  // a backslash must not swallow the next option.
  return L" /Capture-Image /imagefile:" + platform::QuoteArgument(target) + L" /capturedir:" + std::wstring(1, drive) +
         L": /name:" + platform::QuoteArgument(name) + L" /compress:" + CompressionArgument(compression);
}

// Strips blanks only, not tabs. For "  ab " first is 2 and the last non-blank 3, so 3 - 2 + 1 = 2
// characters are kept. Without the early return, text of blanks alone would make substr throw.
std::wstring TrimBlanks(const std::wstring& text) {
  const size_t first = text.find_first_not_of(L' ');
  if (first == std::wstring::npos) return {};
  return text.substr(first, text.find_last_not_of(L' ') - first + 1);
}

// "C:\Win10.vhdx" gives "C:\". For "\\srv\share\a.vhdx" the searches stop at 5 and 11, so the
// first 11 characters, "\\srv\share", are kept. If no backslash follows the share, the position is
// npos and substr takes the whole text.
std::wstring VhdDrivePart(const std::wstring& target) {
  std::wstring drive;
  if (target.size() >= 2 && target[1] == L':') {
    drive = target.substr(0, 2);
  } else if (target.rfind(L"\\\\", 0) == 0) {  // \\server\share
    const size_t server = target.find(L'\\', 2);
    const size_t share = server == std::wstring::npos ? std::wstring::npos : target.find(L'\\', server + 1);
    drive = target.substr(0, share);
  }
  return host::IncludeTrailingBackslash(drive);
}

// The colon counts as a cut as well, so "C:Win10.vhdx" gives "Win10.vhdx". A target ending in a
// backslash gives an empty name, which VhdFileNameUsable then refuses.
std::wstring VhdFileName(const std::wstring& target) {
  const size_t cut = target.find_last_of(L"\\:");
  return cut == std::wstring::npos ? target : target.substr(cut + 1);
}

// Returns the digits as typed, without blanks: " 025 " gives "025". The limit of nine digits caps
// the size at 999999999, and since the text is never converted, no overflow can occur.
std::optional<std::wstring> VhdSize(const std::wstring& text) {
  const std::wstring size = TrimBlanks(text);
  if (size.empty() || size.size() > 9) return std::nullopt;
  for (wchar_t c : size)
    if (c < L'0' || c > L'9') return std::nullopt;
  if (size.find_first_not_of(L'0') == std::wstring::npos) return std::nullopt;  // 0 MB
  return size;
}

// The name is expanded on echo lines that redirect into the diskpart script, where a > would start
// another redirection and a % a variable.
bool VhdFileNameUsable(const std::wstring& name) {
  if (name.empty()) return false;
  for (wchar_t c : name)
    if (c < 32 || c > 126 || std::wstring_view(L"&|<>^%\" ,;=").find(c) != std::wstring_view::npos) return false;
  return true;
}

// size and fileName go in unchecked, so VhdSize and VhdFileNameUsable must have accepted them. The
// batch file changes to its own folder and takes the first two characters of that path as the
// drive: run from D:\, it creates D:\<fileName>, whatever drive the user typed. An existing file
// of that name ends it before diskpart starts. The first redirected echo uses > and so replaces an
// old VHD.script; the following ones must append with >>.
std::vector<std::wstring> VhdScriptLines(const std::wstring& size, const std::wstring& fileName, bool fixedSize) {
  return {
      L"@echo off",
      L"cd /d %~dp0",
      L"set pathDrive=%cd:~0,2%",
      L"SET VHDXFile=" + fileName,
      L"If Exist %pathDrive%\\%VHDXFile% goto error",
      L"echo Erstelle VHD-Datei",
      L"SET SCRIPTFILE=VHD.script",
      L"echo CREATE VDISK FILE=%pathDrive%\\%VHDXFile% MAXIMUM=" + size + L" TYPE=" +
          (fixedSize ? L"FIXED" : L"EXPANDABLE") + L" > %SCRIPTFILE%",
      L"echo SELECT VDISK FILE=%pathDrive%\\%VHDXFile% >> %SCRIPTFILE%",
      L"echo ATTACH VDISK >> %SCRIPTFILE%",
      L"echo CREATE PARTITION PRIMARY >> %SCRIPTFILE%",
      L"echo FORMAT FS=NTFS LABEL=Win10 QUICK >> %SCRIPTFILE%",
      L"echo ASSIGN >> %SCRIPTFILE%",
      L"echo LIST VOLUME >> %SCRIPTFILE%",
      L"echo EXIT >> %SCRIPTFILE%",
      L"diskpart /s VHD.script",
      L"if errorlevel 1 (",
      L"  goto :diskparterror",
      L") else (",
      L"  echo Diskpart wurde erfolgreich beendet",
      L"  echo VHD-Datei erstellt und eingehaengt",
      L"  goto :end",
      L")",
      L"goto end",
      L":error",
      L"echo.",
      L"echo Fehler: Die Datei %pathDrive%\\%VHDXFile% ist bereits vorhanden",
      L"echo.",
      L"goto end",
      L":diskparterror",
      L"echo.",
      L"echo Fehler: Es ist ein Fehler %errorlevel% bei der Ausführung von Diskpart aufgetreten",
      L"echo.",
      L":end",
  };
}

std::wstring DownloaderMissingMessage(const std::wstring& appDir) {
  return L"Fehler: \"" + appDir + kGetWaikTools + L"\" nicht gefunden.. Abbruch.";
}

std::wstring BrokenDownloadMessage(const std::wstring& appDir) {
  return L"Fehler: Der Ordner " + appDir + kAdkFolder +
         L" ist vorhanden, Dism.exe aber nicht.\rDer Download ist offenbar fehlgeschlagen\rDer Download muss erneut "
         L"erfolgen.";
}

std::wstring DismMissingMessage(const std::wstring& dismPath) {
  return L"Fehler: Dism.exe nicht gefunden.\rBitte prüfen Sie, ob der Download korrekt erfolgt ist.\rDism.exe muss "
         L"unter \r" + dismPath + L"\rzu finden sein.";
}

std::wstring EmptyFieldMessage(const wchar_t* field) {
  return std::wstring(L"Fehler: \"") + field + L"\" darf nicht leer sein Abbruch.";
}

std::wstring QuoteInFieldMessage(const wchar_t* field) {
  return std::wstring(L"Fehler: \"") + field + L"\" darf keine Anführungszeichen enthalten. Abbruch.";
}

// Shows the target as the user typed it, not the full path that is checked.
std::wstring OverwriteQuestion(const std::wstring& rawTarget) {
  return L"Die Datei " + rawTarget + L" ist bereits vorhenden\rDie Datei wird überschrieben.";
}

std::wstring EasyDismFolderMissingMessage(const std::wstring& appDir) {
  return L"Fehler: Ordner " + appDir + kEasyDismCopy + L" ist nicht vorhanden. Abbruch";
}

std::wstring ArchitectureDismMissingMessage(const std::wstring& dismExe) {
  return L"Fehler: Datei " + dismExe + L" ist nicht vorhanden. Abbruch";
}

// The drive matters because the script creates the disk on the drive it is run from.
std::wstring VhdCreatedMessage(const std::wstring& appDir, const std::wstring& drivePart) {
  return L"Info: \"" + appDir + L"VHD.bat\" erstellt. Kopieren Sie die Datei auf Laufwerk " + drivePart;
}

std::wstring UpdateScriptMissingMessage(const std::wstring& appDir) {
  return appDir + kUpdateScript + L" ist nicht vorhanden. Abbruch!";
}

}  // namespace imaging
