// What the main window shows: its pages, its menu and its header.
#include "app/main_form.h"
#include "app/pictures.h"

namespace app {

// The position in this table is the page's index, and it differs from the menu's order: Tools has
// index 3 here but is the seventh menu entry, and Updates has index 5 but is the fourth. Moving a
// row needs the matching change in host::MainPage.
const ui::PageSpec kMainPages[8] = {
    {L"TabSheet1", L"1. Vorbereitungen"}, {L"tabISO", L"2a. ISO-Datei"},   {L"TabSheet3", L"2b. USB-Stick"},
    {L"TabSheet4", L"Tools"},             {L"tabDownloads", L"Downloads"}, {L"tabUpdates", L"Updates"},
    {L"TabSheet2", L"Log ansehen"},       {L"TabSheet11", L"Setup-Medium"},
};

// Each entry names its page by enum value, so entries can be reordered here without touching
// kMainPages. The icon is a plain function called with a device context and an area. The bound of
// 8 is repeated in the header's declaration and has to change with it.
const MenuAction kMenuActions[8] = {
    {L"actPrepare", L"Vorbereitungen", host::MainPage::Prepare, DrawPrepareIcon},
    {L"actISO", L"ISO-Datei", host::MainPage::Iso, DrawIsoIcon},
    {L"actUSB", L"USB-Stick", host::MainPage::Usb, DrawUsbIcon},
    {L"actUpdates", L"Updates", host::MainPage::Updates, DrawUpdatesIcon},
    {L"actDownloads", L"Downloads", host::MainPage::Downloads, DrawDownloadsIcon},
    {L"actSetup", L"Setup-Medium", host::MainPage::Setup, DrawSetupIcon},
    {L"actTools", L"Tools", host::MainPage::Tools, DrawToolsIcon},
    {L"actLog", L"Log", host::MainPage::Log, DrawLogIcon},
};

namespace {

using ui::Kind;
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr ui::FontSpec kHeaderFont{L"Segoe UI", 48, false, false};
constexpr ui::FontSpec kHeaderFontBold{L"Segoe UI", 48, true, false};
constexpr ui::FontSpec kHelpFont{L"Segoe UI", 15, true, false};

// Panel2 stands before the four rows that name it as their parent. The positions are fixed and fit
// together by hand: the logo ends at 61 + 145 = 206 and the first label starts at 212, so a longer
// text or larger font there means moving Label14 too.
const ui::ControlRow<TForm1> kHeaderRows[] = {
    {{.kind = Kind::Panel, .name = L"Panel2", .parent = L"Panel1", .w = TForm1::kClientWidth, .h = 71,
      .background = kBlack}},
    {{.kind = Kind::Picture, .name = L"Image1", .parent = L"Panel2", .x = 61, .y = 21, .w = 145, .h = 33,
      .background = kBlack, .picture = DrawLogo}},
    {{.kind = Kind::Label, .name = L"Label5", .parent = L"Panel2", .x = 212, .y = 2, .text = L"Windows-",
      .font = kHeaderFont, .colour = kWhite}},
    {{.kind = Kind::Label, .name = L"Label14", .parent = L"Panel2", .x = 425, .y = 2, .text = L"MediForge",
      .font = kHeaderFontBold, .colour = kWhite}},
    {{.kind = Kind::Picture, .name = L"imgMenu", .parent = L"Panel2", .x = 8, .y = 22, .w = 32, .h = 32,
      .flags = ui::kHandCursor, .background = kBlack, .picture = DrawMenuIcon},
     &TForm1::imgMenuClick},
};

const ui::ControlRow<TForm1> kMenuRows[] = {
    {{.kind = Kind::LinkLabel, .name = L"JvLinkLabel6", .parent = L"SV", .x = 6, .y = 356, .w = 41, .h = 20,
      .text = L"Hilfe", .font = kHelpFont, .colour = kWhite, .background = kBlack},
     &TForm1::JvLinkLabel6Click},
};

}  // namespace

// The tables are private to this file; these two functions are the way to build from them.
void BuildHeader(TForm1& form) { ui::BuildControls<TForm1>(form.Controls(), form, form, kHeaderRows); }
void BuildMenuLinks(TForm1& form) { ui::BuildControls<TForm1>(form.Controls(), form, form, kMenuRows); }

}  // namespace app
