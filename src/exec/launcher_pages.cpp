/*
 * Fills five existing tab pages with explanations and start buttons from constant tables, and a
 * sixth with an inner page control that holds two tabs of download links. Each table row describes
 * one control and may carry the member function that runs on its click, so layout and wiring stand
 * side by side. The constructor hands the tables to BuildControls with this object as the receiver
 * of the clicks. The link handlers end in Open, which passes an address to the shell, while
 * LaunchTool turns a handler name into a program start with paths for 32-bit or 64-bit Windows.
 */
#include "exec/launcher_pages.h"

#include "exec/launchers.h"
#include "host/app_paths.h"
#include "platform/shell.h"
#include "platform/system_info.h"

namespace exec {
namespace {

using ui::Kind;
using P = LauncherPages;
constexpr COLORREF kLinkGreen = RGB(0, 128, 0);
// Not constexpr, because GetSysColor is a run-time call; the value is read once at program start
// and then holds for the whole run.
const COLORREF kLinkBackground = GetSysColor(COLOR_HIGHLIGHT);

// A row with a parent is placed relative to that parent, a row without one relative to the page.
// btnRufus at 332, 21 lies in GroupBox6 at 3, 26, which lies in GroupBox3 at 2, 0, so on the page
// it starts near 337, 47. Each group's row stands above the rows that name it as parent. The
// parent is a plain string that the compiler cannot check, unlike the handler, which must exist as
// a member. GroupBox3 ends at 2 + 560 = 562, which leaves room for btnUsbStickPage at 568.
const ui::ControlRow<P> kUsbRows[] = {
    {{.kind = Kind::GroupBox, .name = L"GroupBox3", .x = 2, .y = 0, .w = 560, .h = 425,
      .text = L"Installations-Stick erstellen"}},
    {{.kind = Kind::GroupBox, .name = L"GroupBox6", .parent = L"GroupBox3", .x = 3, .y = 26, .w = 542, .h = 78,
      .text = L"Boot-Stick mit Rufus erstellen"}},
    {{.kind = Kind::Label, .name = L"Label13", .parent = L"GroupBox6", .x = 15, .y = 23, .w = 305, .h = 38,
      .text = L"Für Sticks mit mehr als 32 GB/FAT32 oder UEFI (ISO-Datei erforderlich).", .flags = ui::kWordWrap}},
    {{.kind = Kind::Button, .name = L"btnRufus", .parent = L"GroupBox6", .x = 332, .y = 21, .w = 202, .h = 41,
      .text = L"Rufus starten", .flags = ui::kShield},
     &P::btnRufusClick},
    {{.kind = Kind::GroupBox, .name = L"GroupBox7", .parent = L"GroupBox3", .x = 9, .y = 110, .w = 542, .h = 78,
      .text = L"Boot-Stick für VHD Native-Boot"}},
    {{.kind = Kind::Label, .name = L"Label19", .parent = L"GroupBox7", .x = 12, .y = 25, .w = 191, .h = 38,
      .text = L"Für Sticks, von denen eine VHD-Datei booten soll.", .flags = ui::kWordWrap}},
    {{.kind = Kind::Button, .name = L"btnRmPrep", .parent = L"GroupBox7", .x = 326, .y = 23, .w = 202, .h = 41,
      .text = L"RMPrepUSB starten", .flags = ui::kShield},
     &P::btnRmPrepClick},
    {{.kind = Kind::GroupBox, .name = L"GroupBox15", .parent = L"GroupBox3", .x = 9, .y = 188, .w = 542, .h = 105,
      .text = L"Multiboot-Stick mit Yumi erstellen"}},
    {{.kind = Kind::Label, .name = L"Label25", .parent = L"GroupBox15", .x = 12, .y = 40, .w = 308, .h = 38,
      .text = L"Das kostenlose Tool Yumi kann mehrere Systeme auf einem USB-Stick unterbringen.",
      .flags = ui::kWordWrap}},
    {{.kind = Kind::Button, .name = L"btnYumi", .parent = L"GroupBox15", .x = 326, .y = 26, .w = 202, .h = 29,
      .text = L"Yumi starten", .flags = ui::kShield},
     &P::btnYumiClick},
    {{.kind = Kind::Button, .name = L"btnYumiUEFI", .parent = L"GroupBox15", .x = 326, .y = 61, .w = 202, .h = 29,
      .text = L"Yumi UEFI starten (beta)", .flags = ui::kShield},
     &P::btnYumiUEFIClick},
    {{.kind = Kind::GroupBox, .name = L"GroupBox8", .parent = L"GroupBox3", .x = 9, .y = 294, .w = 542, .h = 107,
      .text = L"Multiboot-Stick mit Easy2Boot erstellen"}},
    {{.kind = Kind::Label, .name = L"Label16", .parent = L"GroupBox8", .x = 12, .y = 32, .w = 308, .h = 57,
      .text = L"Mit  Easy2Boot erstellen Sie einen USB-Stick mit mehreren Systemen. Sie können jederzeit neue Systeme "
              L"hinzufügen.",
      .flags = ui::kWordWrap}},
    {{.kind = Kind::Button, .name = L"btnEasy", .parent = L"GroupBox8", .x = 326, .y = 31, .w = 202, .h = 41,
      .text = L" Easy2Boot starten", .flags = ui::kShield},
     &P::btnEasyClick},
    // Beside the four groups: the program's own stick writer, on a Tools sub-page.
    {{.kind = Kind::Button, .name = L"btnUsbStickPage", .x = 568, .y = 26, .w = 112, .h = 78,
      .text = L"Installations-Stick schreiben…", .flags = ui::kMultiLine},
     &P::btnUsbStickPageClick},
};

// The group starts at 56 because ToolsPage puts a back icon on the same page, TabSheet6, from 3 to
// 3 + 47 = 50. Inside the group the rows follow each other closely: Label15 ends at 102 + 95 = 197
// and the button begins at 206 and ends at 239, in a group 251 high. A longer text therefore means
// moving the rows below it and enlarging the group.
const ui::ControlRow<P> kEsdRows[] = {
    {{.kind = Kind::GroupBox, .name = L"GroupBox24", .x = 56, .y = 0, .w = 551, .h = 251,
      .text = L"ESD und UUP konvertieren"}},
    {{.kind = Kind::Label, .name = L"Label6", .parent = L"GroupBox24", .x = 23, .y = 31, .w = 512, .h = 57,
      .text = L"Die Download-Version von Windows 8 oder 10 enthält eine Install.ESD, die sich nicht zusammen mit "
              L"WinToolkit und anderen Tools  verwenden lässt.  Sie müssen diese in eine Install.WIM überführen.",
      .flags = ui::kWordWrap}},
    {{.kind = Kind::Label, .name = L"Label15", .parent = L"GroupBox24", .x = 23, .y = 102, .w = 530, .h = 95,
      .text = L"Unified Update Platform (UUP) ist ein neues Verfahren, über das Microsoft Widows-Updates vor allem für "
              L"Insider Builds ausliefert. Mit dem Tool  uup-converter-wimlib (in ESDFileConverter enthalten) erzeugen "
              L"Sie aus den Update-Downloads eine WIM-Datei oder ein ISO für Installation oder Upgrade.",
      .flags = ui::kWordWrap}},
    {{.kind = Kind::Button, .name = L"btnESDFileConverter", .parent = L"GroupBox24", .x = 169, .y = 206, .w = 217,
      .h = 33, .text = L"ESDFileConverter starten", .flags = ui::kShield},
     &P::btnESDFileConverterClick},
};

// The page named Setup has its back icon at 0, 0 with a size of 47 by 48. Label8 therefore starts
// at 59, to the right of it, and GroupBox10 can start at 3 because it lies lower, at 91. Button4
// uses the same handler as btnRmPrep in kUsbRows, so a change to btnRmPrepClick takes effect on
// both pages. The two controls still need names of their own, since the registry finds controls by
// name.
const ui::ControlRow<P> kSetupRows[] = {
    {{.kind = Kind::Label, .name = L"Label8", .x = 59, .y = 0, .w = 533, .h = 38,
      .text = L"Mit Bootice erstellen Sie Partitionen und VHD-Dateien. Außerdem lässt sich mit dem Tool das "
              L"Windows-Bootmenü bearbeiten.",
      .flags = ui::kWordWrap}},
    {{.kind = Kind::Button, .name = L"btnBootIce", .x = 182, .y = 52, .w = 217, .h = 33, .text = L"Bootice starten",
      .flags = ui::kShield},
     &P::btnBootIceClick},
    {{.kind = Kind::GroupBox, .name = L"GroupBox10", .x = 3, .y = 91, .w = 592, .h = 184, .text = L"VHD Native-Boot"}},
    {{.kind = Kind::Label, .name = L"Label18", .parent = L"GroupBox10", .x = 11, .y = 35, .w = 547, .h = 19,
      .text = L"WinNTSetup kopiert den Inhalt der Install.Wim/Install.Esd in eine VHD-Datei.", .flags = ui::kWordWrap}},
    {{.kind = Kind::Button, .name = L"btnWinNTSetup", .parent = L"GroupBox10", .x = 179, .y = 60, .w = 217, .h = 33,
      .text = L"WinNTSetup starten", .flags = ui::kShield},
     &P::btnWinNTSetupClick},
    {{.kind = Kind::Label, .name = L"Label23", .parent = L"GroupBox10", .x = 11, .y = 99, .w = 307, .h = 19,
      .text = L"USB-Stick für VHD Native-Boot vorbereiten.", .flags = ui::kWordWrap}},
    {{.kind = Kind::Button, .name = L"Button4", .parent = L"GroupBox10", .x = 179, .y = 128, .w = 217, .h = 41,
      .text = L"RMPrepUSB starten", .flags = ui::kShield},
     &P::btnRmPrepClick},
};

// TabSheet7 also has a back icon from ToolsPage, 47 wide at the left edge, so the group starts at
// 53. The last button ends at 265 + 33 = 298 within the group height of 321.
const ui::ControlRow<P> kDriverBackupRows[] = {
    {{.kind = Kind::GroupBox, .name = L"GroupBox26", .x = 53, .y = 0, .w = 606, .h = 321,
      .text = L"Sicherungskopien der installierten Treiber erstellen"}},
    {{.kind = Kind::Label, .name = L"Label17", .parent = L"GroupBox26", .x = 16, .y = 33, .w = 534, .h = 89,
      .text = L"Mit Double Driver erstellen Sie ein Backup der Treiber, die auf Ihrem System installiert sind. Das "
              L"Treiber-Backup eignet sich für die Integration in ein Installationsmedium und für die bequeme "
              L"Einrichtung nach einer Windows-Neuinstallation.",
      .flags = ui::kWordWrap}},
    {{.kind = Kind::Button, .name = L"btnDoubleDriver", .parent = L"GroupBox26", .x = 171, .y = 115, .w = 172, .h = 33,
      .text = L"Double Driver starten", .flags = ui::kShield},
     &P::btnDoubleDriverClick},
    {{.kind = Kind::Label, .name = L"Label34", .parent = L"GroupBox26", .x = 16, .y = 170, .w = 534, .h = 89,
      .text = L"Das Open-Source-Tool Driver Backup kann Treiberdateien des installierten Systems sichern. Es liefert "
              L"auf einigen Systemen bessere Ergebnisse als Double Driver. Verwenden Sie es, wenn bei Double Driver "
              L"Probleme auftreten.",
      .flags = ui::kWordWrap}},
    {{.kind = Kind::Button, .name = L"btnDriverBackup", .parent = L"GroupBox26", .x = 171, .y = 265, .w = 172, .h = 33,
      .text = L"DriverBackup starten", .flags = ui::kShield},
     &P::btnDriverBackupClick},
};

// GroupBox11 gives no x or y, so both keep the defaults of the row type. The buttons are called
// Button1 and Button2 while their handlers have other names: only the row ties a control to its
// handler, so a control can be renamed without touching the handler, and the other way round.
const ui::ControlRow<P> kUpdatesRows[] = {
    {{.kind = Kind::GroupBox, .name = L"GroupBox11", .w = 560, .h = 302, .text = L"Windows-Updates herunterladen"}},
    {{.kind = Kind::Label, .name = L"Label20", .parent = L"GroupBox11", .x = 15, .y = 32, .w = 511, .h = 76,
      .text = L"Mit WSUS Offline laden Sie Sicherheits-Updates für Windows und Office herunter. Diese installieren Sie "
              L"beispielsweise offline nach einer Windows-Neuinstallation oder Sie integrieren die Updates in die "
              L"Windows-Installations-DVD.",
      .flags = ui::kWordWrap}},
    {{.kind = Kind::Button, .name = L"Button1", .parent = L"GroupBox11", .x = 176, .y = 121, .w = 217, .h = 33,
      .text = L"WSUS Offline starten", .flags = ui::kShield},
     &P::btn_WSUSClick},
    {{.kind = Kind::Label, .name = L"Label21", .parent = L"GroupBox11", .x = 15, .y = 170, .w = 482, .h = 76,
      .text = L"Mit WHDownload laden Sie Windows- und Office-Updates herunter. Die Download basieren auf Listen, die "
              L"regelmäßig aktualisiert werden. Der Download ist daher umfangreicher als bei WSUS Offline.",
      .flags = ui::kWordWrap}},
    {{.kind = Kind::Button, .name = L"Button2", .parent = L"GroupBox11", .x = 176, .y = 252, .w = 217, .h = 33,
      .text = L"WHDownloader starten", .flags = ui::kShield},
     &P::btn_WHDOWNClick},
};

// Gives the download links one height and one pair of colours, so a row states only what differs.
// A null parent puts the link directly on the page, as JvLinkLabel10 does, and then x and y count
// from the page instead of a group.
ui::ControlRow<P> Link(const wchar_t* name, const wchar_t* parent, int x, int y, int w, const wchar_t* text,
                       void (P::*handler)()) {
  return {{.kind = Kind::LinkLabel, .name = name, .parent = parent, .x = x, .y = y, .w = w, .h = 19, .text = text,
           .colour = kLinkGreen, .background = kLinkBackground},
          handler};
}

}  // namespace

// The pages filled here must already be in the registry under these names. TabSheet6, Setup and
// TabSheet7 are added by the constructor of ToolsPage, so that object has to be built first, on
// the same registry. Get hands back a reference, so there is no null result to test for here.
LauncherPages::LauncherPages(host::PageHost& host, ui::ControlRegistry& controls) : host_(host) {
  ui::BuildControls<P>(controls, controls.Get<ui::TabPage>(L"TabSheet3"), *this, kUsbRows);
  ui::BuildControls<P>(controls, controls.Get<ui::TabPage>(L"TabSheet6"), *this, kEsdRows);
  ui::BuildControls<P>(controls, controls.Get<ui::TabPage>(L"Setup"), *this, kSetupRows);
  ui::BuildControls<P>(controls, controls.Get<ui::TabPage>(L"TabSheet7"), *this, kDriverBackupRows);
  ui::BuildControls<P>(controls, controls.Get<ui::TabPage>(L"tabUpdates"), *this, kUpdatesRows);

  // Downloads: an inner page control whose two tabs look like buttons.
  ui::TabPage& downloads = controls.Get<ui::TabPage>(L"tabDownloads");
  // Created with an empty rectangle, since its place comes from the design values given to the
  // registry. It takes over the background of the surrounding tab page, so the inner pages do not
  // stand out from it.
  auto& pages = controls.Add(std::make_unique<ui::PageControl>(L"PageControl3", downloads.Handle(), RECT{},
                                                               ui::PageControl::Tabs::Buttons, downloads.Background()),
                             {.design = {3, 0, 614, 415}, .font = ui::kPageFont});
  // The order of these two calls sets the page indexes: the Windows downloads become 0, the tools
  // 1. The selection at the end of the constructor relies on that.
  ui::TabPage& windows = controls.AddPage(pages, {L"TabSheet12", L"Windows-Downloads"});
  ui::TabPage& tools = controls.AddPage(pages, {L"TabSheet14", L"Tools-Download"});
  // A local array, because Link builds some of its rows at run time; it is gone when the
  // constructor returns, so BuildControls has to take what it needs during the call. GroupBox12
  // ends at 156 + 181 = 337, and the link without a parent follows at 347. A group that grows
  // downwards would run into it.
  const ui::ControlRow<P> windowsRows[] = {
      {{.kind = Kind::GroupBox, .name = L"GroupBox14", .x = 3, .y = 0, .w = 560, .h = 65, .text = L"Windows 10 Download"}},
      Link(L"JvLinkLabel9", L"GroupBox14", 13, 30, 282, L"Windows 10 Media Creation Tool", &P::JvLinkLabel9Click),
      {{.kind = Kind::GroupBox, .name = L"GroupBox13", .x = 3, .y = 71, .w = 560, .h = 79,
        .text = L"Windows 8.1 Download"}},
      Link(L"JvLinkLabel7", L"GroupBox13", 15, 26, 282, L"Windows 8.1 Media Creation Tool", &P::JvLinkLabel7Click),
      Link(L"JvLinkLabel8", L"GroupBox13", 15, 53, 282, L"Windows 8.1 Enterprise Testversion", &P::JvLinkLabel8Click),
      {{.kind = Kind::GroupBox, .name = L"GroupBox12", .x = 3, .y = 156, .w = 560, .h = 181,
        .text = L"Microsoft Windows und Office ISO Download-Tool"}},
      {{.kind = Kind::Label, .name = L"Label22", .parent = L"GroupBox12", .x = 15, .y = 30, .w = 518, .h = 57,
        .text = L"Mit diesem Tool können Sie ISO Dateien für Windows 8.1  oder 10 direkt von Microsoft herunterladen.  "
                L"Das Tool wird regelmäßig aktualsiert. Laden Sie sich stets die aktuelle Version herunter.",
        .flags = ui::kWordWrap}},
      Link(L"JvLinkLabel4", L"GroupBox12", 15, 93, 418, L"Windows ISO Downloader herunterladen (Browser)",
           &P::JvLinkLabel4Click),
      {{.kind = Kind::Button, .name = L"bntISODownloader", .parent = L"GroupBox12", .x = 128, .y = 128, .w = 281,
        .h = 25, .text = L"Windows ISO Downloader starten"},
       &P::bntISODownloaderClick},
      // In the free space below the groups.
      Link(L"JvLinkLabel10", nullptr, 16, 347, 300, L"Windows 11 herunterladen (Microsoft)", &P::JvLinkLabel10Click),
  };
  ui::BuildControls<P>(controls, windows, *this, windowsRows);
  // The widest link ends at 15 + 543 = 558, just inside the group's width of 561, so a longer text
  // there needs a wider group.
  const ui::ControlRow<P> toolsRows[] = {
      {{.kind = Kind::GroupBox, .name = L"GroupBox4", .x = 4, .y = 1, .w = 561, .h = 137, .text = L"Deployment-Tools"}},
      Link(L"JvLinkLabel3", L"GroupBox4", 15, 29, 282, L"Windows 10 ADK installieren", &P::JvLinkLabel3Click),
      Link(L"JvLinkLabel5", L"GroupBox4", 15, 64, 282, L"Windows 10 ADK Download-Seite", &P::JvLinkLabel5Click),
      Link(L"JvLinkLabel2", L"GroupBox4", 15, 97, 543, L"Microsoft Deployment Toolkit 2013 herunterladen/installieren",
           &P::JvLinkLabel2Click),
  };
  ui::BuildControls<P>(controls, tools, *this, toolsRows);
  // Comes after both pages have been added and filled, so the first tab is complete when it is
  // selected.
  pages.SetActivePageIndex(0);
}

// Looks the launcher up by the name of a click handler, so the string passed in has to be one that
// LauncherFor knows. The bitness is asked once and decides both program and working folder, so the
// two cannot come from different variants. The paths are appended to AppDir without a separator,
// so the backslash between them has to be part of one of the two strings. The empty last argument
// starts the program without parameters.
void LaunchTool(host::PageHost& host, const wchar_t* handler) {
  const Launcher& launcher = LauncherFor(handler);
  const bool is64Bit = platform::Is64BitWindows();
  host.LaunchProgram(host.AppDir() + (is64Bit ? launcher.program64 : launcher.program32),
                     host.AppDir() + (is64Bit ? launcher.folder64 : launcher.folder32), L"");
}

// The open verb leaves the choice of program to the shell, so a web address goes to the user's
// default browser. Link handlers go through here, which keeps the verb and the show mode the same
// for them.
void LauncherPages::Open(const std::wstring& address) {
  platform::ShellOpen({nullptr, L"open", address, L"", L"", SW_SHOW});
}

// Passes the same constant that is the key of the last entry in kToolsLinks, whose sub-page is 11.
// Button and link list share it, so a new value for the constant reaches both without a change
// here.
void LauncherPages::btnUsbStickPageClick() { host_.OpenToolsLink(host::kUsbStickLink); }

// A control row takes a member function without arguments, so an address cannot be given in the
// row; each link needs a small handler of its own that supplies it. Another link therefore takes a
// row, a handler and an address constant.
void LauncherPages::JvLinkLabel10Click() { Open(kWindows11DownloadUrl); }
void LauncherPages::JvLinkLabel9Click() { Open(kWindows10DownloadUrl); }
void LauncherPages::JvLinkLabel7Click() { Open(kWindows81DownloadUrl); }
void LauncherPages::JvLinkLabel8Click() { Open(kWindows81EvaluationUrl); }
void LauncherPages::JvLinkLabel4Click() { Open(kIsoDownloaderUrl); }
void LauncherPages::JvLinkLabel5Click() { Open(kAdkDownloadUrl); }
void LauncherPages::JvLinkLabel2Click() { Open(kMdtDownloadUrl); }

}  // namespace exec
