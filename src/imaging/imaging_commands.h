#pragma once
// Paths, command lines, the VHD batch file and the texts of the imaging tools.
#include <optional>
#include <string>
#include <vector>

namespace imaging {

// Below the program folder.
inline constexpr const wchar_t* kGetWaikTools = L"Tools\\GetWaikTools\\GetWaikTools.exe";
inline constexpr const wchar_t* kGetWaikFolder = L"Tools\\GetWaikTools\\";
inline constexpr const wchar_t* kAdkFolder = L"Tools\\GetWaikTools\\ADK_6";
inline constexpr const wchar_t* kEasyDismFolder = L"Tools\\EasyDism\\";
inline constexpr const wchar_t* kEasyDismCopy = L"Tools\\EasyDism\\DISM";
inline constexpr const wchar_t* kUpdateScript = L"Tools\\ResetWUEng\\ResetWUEng.cmd";
inline constexpr const wchar_t* kUpdateScriptFolder = L"Tools\\ResetWUEng\\";

// "Tools\GetWaikTools\ADK_6\amd64\Dism\" or the x86 one.
std::wstring DismFolder(const std::wstring& appDir, bool is64Bit);
std::wstring DismExePath(const std::wstring& appDir, bool is64Bit);
std::wstring GetWaikCommand(const std::wstring& appDir);

// DISM's compression for the choice in the list; what is not in the list keeps maximum.
std::wstring CompressionArgument(const std::wstring& choice);
// " /Capture-Image /imagefile:"<target>" /capturedir:<drive>: /name:"<name>" /compress:<…>"
std::wstring DismCaptureParameters(const std::wstring& target, wchar_t drive, const std::wstring& name,
                                   const std::wstring& compression);

std::wstring TrimBlanks(const std::wstring& text);

// The VHD target split up: its drive part with one backslash, and its file name.
std::wstring VhdDrivePart(const std::wstring& target);
std::wstring VhdFileName(const std::wstring& target);
// The size in megabytes when it is a whole number greater than 0 (blanks around it allowed).
std::optional<std::wstring> VhdSize(const std::wstring& text);
// A file name that can stand unquoted in the batch file: not empty, printable ASCII only
// (other letters do not survive the batch file's code page), and none of & | < > ^ % " nor
// the separators blank, comma, semicolon and equals sign, at which cmd splits a line.
bool VhdFileNameUsable(const std::wstring& name);
// The 34 lines of VHD.bat.
std::vector<std::wstring> VhdScriptLines(const std::wstring& size, const std::wstring& fileName, bool fixedSize);

// Texts.
std::wstring DownloaderMissingMessage(const std::wstring& appDir);
std::wstring BrokenDownloadMessage(const std::wstring& appDir);
inline constexpr const wchar_t* kAskDownload =
    L"Es müssen Dateien von Microsoft heruntzergeladen werden. Bitte mit \"OK\" bestätigen.";
inline constexpr const wchar_t* kDownloadFailed =
    L"Fehler: Der Download ist fehlgeschlagen. Bitte prüfen Sie die Internetverbindung. Abbruch.";
std::wstring DismMissingMessage(const std::wstring& dismPath);
std::wstring EmptyFieldMessage(const wchar_t* field);
std::wstring QuoteInFieldMessage(const wchar_t* field);
std::wstring OverwriteQuestion(const std::wstring& rawTarget);
inline constexpr const wchar_t* kNoDriveSelected = L"Fehler: Kein Laufwerk ausgewählt.";
inline constexpr const wchar_t* kWimmountInstalled = L"Info: wimmount.sys installiert";
std::wstring EasyDismFolderMissingMessage(const std::wstring& appDir);
std::wstring ArchitectureDismMissingMessage(const std::wstring& dismExe);
inline constexpr const wchar_t* kVhdTargetExists = L"Die Datei existiert bereits. Löschen Sie die Datei zuerst.";
inline constexpr const wchar_t* kVhdSizeInvalid = L"Fehler: Die Größe muss eine ganze Zahl (MB) sein.";
inline constexpr const wchar_t* kVhdNameInvalid = L"Fehler: Ungültiger Dateiname für die VHD-Datei.";
inline constexpr const wchar_t* kVhdFilter =
    L"VHDX-Datei (*.vhdx)|*.vhdx|VHD-Datei (*.vhd)|*.vhd|Alle Dateien (*.*)|*.*";
std::wstring VhdCreatedMessage(const std::wstring& appDir, const std::wstring& drivePart);
std::wstring UpdateScriptMissingMessage(const std::wstring& appDir);

}  // namespace imaging
