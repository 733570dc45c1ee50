#pragma once
// Command lines, paths and texts of the installation-media pages.
#include <string>
#include <string_view>
#include <vector>

namespace media {

// mkisofs options for a folder source (A) and for files copied or unpacked before (B).
inline constexpr const wchar_t* kOptionStringA =
    L" -iso-level 4 -r -udf -duplicates-once -volid \"WinSetup\" -hide boot.catalog -hide-udf boot.catalog -b "
    L"\"boot/etfsboot.com\" -no-emul-boot -boot-load-size 8 -eltorito-platform efi -b "
    L"\"efi/microsoft/boot/efisys.bin\" -no-emul-boot -o ";
inline constexpr const wchar_t* kOptionStringB =
    L" -iso-level 4 -udf -r -force-uppercase -duplicates-once -volid \"WinSetup\" -hide boot.catalog -hide-udf "
    L"boot.catalog -b \"boot/etfsboot.com\" -no-emul-boot -boot-load-size 8 -eltorito-platform efi -b "
    L"\"efi/microsoft/boot/efisys.bin\" -no-emul-boot -o ";

std::wstring SevenZipPath(const std::wstring& appDir);
std::wstring ToupperPath(const std::wstring& appDir);
std::wstring MkisofsPath(const std::wstring& appDir);

// <7z> x -y "<iso>" -o"<target>"
std::wstring SevenZipCommand(const std::wstring& appDir, const std::wstring& isoFile, const std::wstring& target);
// <toupper> -i -l -v -r "<files>\*"
std::wstring ToupperCommand(const std::wstring& appDir, const std::wstring& filesFolder);
// The image the build writes: "<iso folder>\Windows.iso".
std::wstring IsoImagePath(const std::wstring& isoFolder);
// Where the shipped writer writes the image until its last byte: "<iso folder>\Windows.iso.tmp".
std::wstring IsoTemporaryImagePath(const std::wstring& isoFolder);
// <mkisofs><options A or B>"<iso folder>\Windows.iso" "<files>"
std::wstring MkisofsCommand(const std::wstring& appDir, bool folderSource, const std::wstring& isoFolder,
                            const std::wstring& filesFolder);
// Explorer's parameters for showing the ISO folder.
std::wstring ExplorerParameters(const std::wstring& isoFolder);

// The installation files are there when "<folder>\sources\boot.wim" is a file.
std::wstring BootWimPath(const std::wstring& folder);
// The ei.cfg pages add a missing trailing backslash first.
std::wstring SourcesFolderText(const std::wstring& folder);
std::wstring SourcesEiCfgText(const std::wstring& folder);
// The ISO build joins its path without that.
std::wstring MediumEiCfgPath(const std::wstring& folder);

bool ContainsQuote(std::wstring_view text);

// A folder that must never be emptied: a drive or share root, the program folder or a
// folder that holds it. Both paths are full paths.
bool IsProtectedFolder(const std::wstring& fullPath, const std::wstring& appDir);

// Texts.
inline constexpr const wchar_t* kAskDeleteTarget =
    L"Das Verzeichnis mit den Quelldateien existiert bereits.\rSoll es gelöscht werden?";
inline constexpr const wchar_t* kDvdFilesMissing =
    L"Fehler: Windows-Installationsdateien nicht gefunden.\rBitte legen Sie den Windows-Installationsdatenträger in "
    L"das Laufwerk.";
inline constexpr const wchar_t* kIsoFileMissing = L"Fehler: Die angegebene ISO-Datei wurde nicht gefunden.";
inline constexpr const wchar_t* kSevenZipMissing = L"Fehler: 7z.exe nicht gefunden";
inline constexpr const wchar_t* kBadTargetFolder = L"Fehler: Zielordner nicht angegeben oder ungültig.";
inline constexpr const wchar_t* kTargetHoldsSource =
    L"Fehler: Der Zielordner enthält die Quelle oder das Programm und wird nicht gelöscht.";
inline constexpr const wchar_t* kTargetNotDeletable =
    L"Fehler: Dieser Zielordner wird nicht gelöscht (ein Laufwerk, ein Link oder ein Ordner über dem Programm). "
    L"Bitte wählen Sie einen anderen Zielordner.";
inline constexpr const wchar_t* kCopying = L"Kopiere Dateien. Bitte warten...";
inline constexpr const wchar_t* kCopyDone = L"Dateien kopieren. Fertig.";
inline constexpr const wchar_t* kCopyAborted = L"Kopieren abgebrochen. Kopie wahrscheinlich unvollständig.";
inline constexpr const wchar_t* kUnpacking = L"Entpacke Dateien. Bitte warten...";
inline constexpr const wchar_t* kUnpackDone = L"Entpacke Dateien: Fertig.";
inline constexpr const wchar_t* kUnpackFailed = L"Fehler: Entpacken fehlgeschlagen. Details im Log.";
inline constexpr const wchar_t* kUnpackCancelled = L"Entpacken abgebrochen. Der Zielordner ist unvollständig.";
inline constexpr const wchar_t* kTemplateMissing =
    L"Fehler: ei.cfg im Verzeichnis \"Tools\" nicht gefunden. Bitte erstellen.";
inline constexpr const wchar_t* kBuildingIso = L"Erstelle ISO. Bitte warten...";
inline constexpr const wchar_t* kIsoDone = L"ISO fertig.";
inline constexpr const wchar_t* kIsoFailed = L"Fehler: ISO-Datei wurde nicht erstellt. Details im Log.";
inline constexpr const wchar_t* kIsoCancelled = L"ISO-Erstellung abgebrochen.";
inline constexpr const wchar_t* kToupperMissing =
    L"Hinweis: Tools\\toupper.exe fehlt; die Dateinamen bleiben unverändert.";
inline constexpr const wchar_t* kIsoFolderNotCreated = L"Fehler: Der ISO-Ordner kann nicht angelegt werden.";
inline constexpr const wchar_t* kSourcesFolderMissing = L"Das Sources-Verzeichnis existiert nicht.";

std::wstring FilesMissingMessage(const std::wstring& folder);
// What a delete of the target folder left, named; nothing is copied or unpacked then.
std::wstring LeftAfterDeleteMessage(const std::vector<std::wstring>& left);
std::wstring MkisofsMissingMessage(const std::wstring& appDir);

}  // namespace media
