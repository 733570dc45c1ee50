#pragma once
// The program folder and the paths below it.
#include <array>
#include <string>
#include <string_view>

namespace host {

// Adds a backslash unless the text already ends in one.
std::wstring IncludeTrailingBackslash(std::wstring path);

// The folder of the running program, with exactly one trailing backslash.
std::wstring AppDirFromExePath(std::wstring_view exePath);

bool ContainsBlank(std::wstring_view path);
// The program folder goes unquoted into command lines, also into "cmd.exe /c": these
// characters would change how cmd splits or runs such a line (commands, pipes and
// redirection, variables, escapes, blocks, and the separators beside the blank).
bool ContainsCommandCharacter(std::wstring_view path);

// Working folders created below the program folder at start-up, in this order.
inline constexpr std::array<const wchar_t*, 3> kWorkingFolders = {L"Files", L"ISO", L"WIM"};

inline constexpr const wchar_t* kSettingsFile = L"Tools\\zhfWinMediforge_settings.xml";
inline constexpr const wchar_t* kEiTemplateFile = L"Tools\\ei.cfg";

// The key of the Tools menu's link to "Installationsmedium anpassen", which the page
// "Setup-Medium" opens too.
inline constexpr const wchar_t* kInstallMediaLink = L"Medium";
// The key of the link to "Installations-Stick schreiben", which the page "2b. USB-Stick" opens too.
inline constexpr const wchar_t* kUsbStickLink = L"USBStick";

inline constexpr const wchar_t* kBlankPathMessage =
    L"Der Pfad enthält Leerzeichen. Bitte Kopieren Sie das Tool in ein Verzeichnis wie "
    L"\"C:\\zhfWinMediforge\". Abbruch.";
inline constexpr const wchar_t* kCommandCharacterPathMessage =
    L"Der Pfad enthält ungültige Zeichen (& ^ % | < > ( ) , ; = !). Bitte Kopieren Sie das Tool in ein "
    L"Verzeichnis wie \"C:\\zhfWinMediforge\". Abbruch.";

}  // namespace host
