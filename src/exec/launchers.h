/*
 * Maps the name of a click handler to the program it starts and to a folder for that program, so a
 * page passes only its handler name and spells out no path. LauncherFor searches the table; the
 * caller then picks the pair of fields for the running Windows. The paths carry no drive or root,
 * so the caller also settles what they are relative to.
 */
#pragma once
// The outside utilities the toolbox starts elevated, and the web pages it opens.
#include <array>
#include <string>

namespace exec {

// One row of the table. The fields are plain pointers to string literals, which live as long as
// the program, so a row can be constexpr and owns nothing.
struct Launcher {
  // The lookup key, compared as whole text and with case. It must match the string the page passes
  // letter for letter, odd spellings such as bntISODownloaderClick included.
  const wchar_t* handler;
  const wchar_t* program64;  // 64-bit Windows
  const wchar_t* program32;  // every other Windows (the same where there is one build)
  // folder64 belongs to program64 and folder32 to program32, so both must be chosen by the same
  // test. They differ for NTLite, whose builds lie in separate 64-Bit and 32-Bit folders.
  const wchar_t* folder64;
  const wchar_t* folder32;
};

// The size is part of the type: a sixteenth row does not compile until the 15 is raised. Removing
// a row without lowering it does compile, but leaves a last row of null pointers, which the lookup
// must not compare with.
inline constexpr std::array<Launcher, 15> kLaunchers = {{
    {L"btnRufusClick", L"Tools\\Rufus\\rufus.exe", L"Tools\\Rufus\\rufus.exe", L"Tools\\Rufus\\", L"Tools\\Rufus\\"},
    {L"btnRmPrepClick", L"Tools\\RMPrepUSB\\RMPREPUSB.exe", L"Tools\\RMPrepUSB\\RMPREPUSB.exe", L"Tools\\RMPrepUSB\\",
     L"Tools\\RMPrepUSB\\"},
    {L"btnYumiClick", L"Tools\\Yumi\\YUMI-2.0.5.0.exe", L"Tools\\Yumi\\YUMI-2.0.5.0.exe", L"Tools\\Yumi\\",
     L"Tools\\Yumi\\"},
    {L"btnYumiUEFIClick", L"Tools\\Yumi\\YUMI-UEFI-0.0.0.5.exe", L"Tools\\Yumi\\YUMI-UEFI-0.0.0.5.exe", L"Tools\\Yumi\\",
     L"Tools\\Yumi\\"},
    {L"btnEasyClick", L"Tools\\Easy2Boot_v1.96.exe", L"Tools\\Easy2Boot_v1.96.exe", L"Tools\\", L"Tools\\"},
    {L"btnESDFileConverterClick", L"Tools\\ESDFileConverter\\ESDFileConverter.exe",
     L"Tools\\ESDFileConverter\\ESDFileConverter.exe", L"Tools\\ESDFileConverter\\", L"Tools\\ESDFileConverter\\"},
    {L"btnBootIceClick", L"Tools\\BootIce\\BOOTICEx64.exe", L"Tools\\BootIce\\BOOTICEx86.exe", L"Tools\\BootIce\\",
     L"Tools\\BootIce\\"},
    {L"btnWinNTSetupClick", L"Tools\\WinNTSetup3\\WinNTSetup_x64.exe", L"Tools\\WinNTSetup3\\WinNTSetup_x86.exe",
     L"Tools\\BootIce\\", L"Tools\\BootIce\\"},
    {L"btnDoubleDriverClick", L"Tools\\DoubleDriver\\dd.exe", L"Tools\\DoubleDriver\\dd.exe", L"Tools\\DoubleDriver\\",
     L"Tools\\DoubleDriver\\"},
    {L"btnDriverBackupClick", L"Tools\\DriverBackup\\DrvBK.exe", L"Tools\\DriverBackup\\DrvBK.exe",
     L"Tools\\DriverBackup\\", L"Tools\\DriverBackup\\"},
    {L"bntISODownloaderClick", L"Tools\\WinISO\\Windows ISO Downloader.exe", L"Tools\\WinISO\\Windows ISO Downloader.exe",
     L"Tools\\WinISO", L"Tools\\WinISO"},
    {L"JvLinkLabel3Click", L"Tools\\adksetup.exe", L"Tools\\adksetup.exe", L"Tools\\", L"Tools\\"},
    {L"btn_WSUSClick", L"Tools\\wsusoffline\\UpdateGenerator.exe", L"Tools\\wsusoffline\\UpdateGenerator.exe",
     L"Tools\\wsusoffline\\", L"Tools\\wsusoffline\\"},
    {L"btn_WHDOWNClick", L"Tools\\WHDownloader\\WHDownloader.exe", L"Tools\\WHDownloader\\WHDownloader.exe",
     L"Tools\\WHDownloader\\", L"Tools\\WHDownloader\\"},
    {L"btn_NTLiteClick", L"Tools\\NTLite\\64-Bit\\NTLite.exe", L"Tools\\NTLite\\32-Bit\\NTLite.exe",
     L"Tools\\NTLite\\64-Bit\\", L"Tools\\NTLite\\32-Bit\\"},
}};

// Returns a reference into kLaunchers, valid for the whole run, and throws std::logic_error when
// no row has the name. The handler must not be null, since it is compared as text.
const Launcher& LauncherFor(const wchar_t* handler);

// Download pages, one per link label.
inline constexpr const wchar_t* kWindows11DownloadUrl = L"https://www.microsoft.com/de-de/software-download/windows11";
inline constexpr const wchar_t* kWindows10DownloadUrl = L"https://www.microsoft.com/de-de/software-download/windows10";
inline constexpr const wchar_t* kWindows81DownloadUrl = L"https://www.microsoft.com/de-de/software-download/windows8";
inline constexpr const wchar_t* kWindows81EvaluationUrl =
    L"https://www.microsoft.com/de-de/evalcenter/evaluate-windows-8-1-enterprise";
inline constexpr const wchar_t* kIsoDownloaderUrl =
    L"https://www.heidoc.net/joomla/technology-science/microsoft/67-microsoft-windows-and-office-iso-download-tool";
inline constexpr const wchar_t* kAdkDownloadUrl =
    L"https://learn.microsoft.com/de-de/windows-hardware/get-started/adk-install";
// Asks for the en-us page, while the other Microsoft addresses here ask for de-de.
inline constexpr const wchar_t* kMdtDownloadUrl = L"https://www.microsoft.com/en-us/download/details.aspx?id=54259";
// The help page shipped beside the program.
inline constexpr const wchar_t* kHelpFile = L"Hilfe.html";
// The error box when the shell did not open the help: the file and the reason for the
// shell's code.
std::wstring HelpNotOpenedMessage(const std::wstring& helpFile, int shellError);

}  // namespace exec
