#pragma once
// The stick writer's command lines and the texts of the page "Installations-Stick schreiben".
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace media {

inline constexpr const wchar_t* kUsbWriterFile = L"Tools\\usbwriter.exe";
inline constexpr const wchar_t* kDefaultVolumeLabel = L"WINSETUP";

std::wstring UsbWriterPath(const std::wstring& appDir);
// <writer> --list
std::wstring UsbWriterListCommand(const std::wstring& appDir);

// What the page's choices ask of the writer.
struct StickChoices {
  bool gpt = false;
  std::wstring label = kDefaultVolumeLabel;
  bool verify = true;
};
// --scheme mbr|gpt --label "NAME" [--verify] [--size BYTES] "FOLDER" "TARGET", each value
// quoted so it comes back as one argument. The label goes in upper case, as FAT keeps it.
std::wstring UsbWriterParameters(const StickChoices& choices, const std::wstring& folder, const std::wstring& target,
                                 std::optional<unsigned long long> imageBytes);

// A name FAT keeps as the volume label: 1 to 11 characters, letters A-Z (small ones are
// taken as capitals), digits, the blank (not first) and ! # $ % & ' ( ) - @ ^ _ ` { } ~.
bool ValidVolumeLabel(std::wstring_view label);

// A new image file's size: the files and at least 1 GiB of room, rounded up to whole GiB.
unsigned long long ImageFileBytes(unsigned long long filesBytes);

// Whether the path lies in the folder or below it (both full paths; letters compared
// without regard to case).
bool PathInFolder(std::wstring_view path, std::wstring_view folder);

// Whether the text names no folder at all (empty or blanks only).
bool NoFolderChosen(std::wstring_view folder);
// What Setup installs Windows from: sources\install.wim, install.esd, or the first part of
// a split image, install.swm. Without one of them the stick starts Setup (or Windows PE),
// but cannot install Windows.
std::vector<std::wstring> InstallImagePaths(const std::wstring& folder);

// A path that names its drive or share: "D:\..." or "\\server\share\..." (either slash).
// Anything else would be taken relative to the program's current folder.
bool IsFullPath(std::wstring_view path);

// Texts.
inline constexpr const wchar_t* kNoInstallationFolderChosen =
    L"Kein Installationsordner gewählt: Wählen Sie auf „1. Vorbereitungen“ den Ordner mit den Installationsdateien.";
inline constexpr const wchar_t* kNoInstallationFolder =
    L"Kein Installationsordner gefunden: Im gewählten Ordner fehlt sources\\boot.wim.";
inline constexpr const wchar_t* kBadVolumeLabel =
    L"Fehler: Der Datenträgername muss 1 bis 11 Zeichen lang sein. Erlaubt sind Buchstaben A-Z ohne Umlaute, "
    L"Ziffern, Leerzeichen (nicht am Anfang) und ! # $ % & ' ( ) - @ ^ _ ` { } ~.";
inline constexpr const wchar_t* kNoDiskChosen = L"Fehler: Kein USB-Datenträger ausgewählt.";
// On the status line when "Aktualisieren" found no USB disk to offer.
inline constexpr const wchar_t* kNoUsbDisks = L"Keine USB-Datenträger gefunden.";
inline constexpr const wchar_t* kNoImageFile = L"Fehler: Keine Image-Datei angegeben.";
inline constexpr const wchar_t* kImagePathNotFull =
    L"Fehler: Die Image-Datei braucht einen vollständigen Pfad mit Laufwerk oder Freigabe, etwa "
    L"D:\\Images\\stick.img oder \\\\Server\\Freigabe\\stick.img.";
inline constexpr const wchar_t* kNoInstallImageQuestion =
    L"Im Installationsordner fehlt sources\\install.wim (oder install.esd): Von diesem Stick kann Windows nicht "
    L"installiert werden. Trotzdem schreiben?";
inline constexpr const wchar_t* kImageInInstallationFolder =
    L"Fehler: Die Image-Datei darf nicht im Installationsordner liegen.";
inline constexpr const wchar_t* kImageFolderMissing = L"Fehler: Der Ordner der Image-Datei existiert nicht.";
inline constexpr const wchar_t* kImageFilter = L"Image-Dateien (*.img)|*.img|Alle Dateien (*.*)|*.*";
inline constexpr const wchar_t* kWritingStick = L"Schreibe USB-Stick. Bitte warten...";
inline constexpr const wchar_t* kWritingImage = L"Schreibe Image-Datei. Bitte warten...";
inline constexpr const wchar_t* kStickDone = L"USB-Stick fertig.";
inline constexpr const wchar_t* kImageDone = L"Image-Datei fertig.";
inline constexpr const wchar_t* kVerifyPassedSuffix = L" Prüfung bestanden.";
inline constexpr const wchar_t* kVerifyPassedLine = L"Prüfung bestanden.";
inline constexpr const wchar_t* kStickFailed = L"Fehler: USB-Stick wurde nicht geschrieben. Details im Log.";
inline constexpr const wchar_t* kImageFailed = L"Fehler: Image-Datei wurde nicht geschrieben. Details im Log.";
inline constexpr const wchar_t* kElevationRefused =
    L"Fehler: Keine Administratorrechte erhalten. Der Stick wurde nicht beschrieben.";
inline constexpr const wchar_t* kStickCancelled = L"Schreiben abgebrochen. Der Stick hat keine Partitionstabelle.";
inline constexpr const wchar_t* kImageCancelled = L"Schreiben abgebrochen. Die Image-Datei wurde entfernt.";
inline constexpr const wchar_t* kImageRemovedLine = L"Die unvollständige Image-Datei wurde entfernt.";
inline constexpr const wchar_t* kStickCancelledLine =
    L"Der Stick hat keine Partitionstabelle und startet nicht; schreiben Sie ihn neu, bevor Sie ihn benutzen.";

// "Alle Daten auf <disk> werden gelöscht. Fortfahren?"
std::wstring EraseQuestion(const std::wstring& diskName);
// "Fehler: usbwriter.exe in <AppDir>Tools nicht gefunden."
std::wstring UsbWriterMissingMessage(const std::wstring& appDir);
// The folder and the size of its files: "C:\Files (5,3 GB)", below 1 GB in MB: "C:\Files (26,2 MB)".
std::wstring FolderWithSize(const std::wstring& folder, unsigned long long bytes);

}  // namespace media
