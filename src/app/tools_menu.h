#pragma once
// The link list of the Tools page and the HTML text that shows it.
#include <array>
#include <string>
#include <vector>

#include "host/app_paths.h"

namespace app {

struct ToolsLink {
  const wchar_t* key;   // the link's target, compared case-sensitively
  const wchar_t* text;  // what the link shows
  int subPage;          // page of the Tools page control it opens
};

inline constexpr std::array<ToolsLink, 12> kToolsLinks = {{
    {L"EiEdit", L"Ei.cfg-Vorlage bearbeiten", 0},
    {L"EiSrc", L"Ei.cfg aus \"Sources bearbeiten\"", 1},
    {L"ESDUUP", L"ESD/UUPs-konvertieren", 2},
    {L"WIM", L"Wim-Datei erfassen", 3},
    {L"WINSetup", L"Windows-Setup-Tools", 4},
    {L"CPU", L"CPU-Check (für Windows 10)", 5},
    {L"Update", L"Windows-Update reparieren", 6},
    {L"VHD", L"VHD-Datei für Installation erstellen", 7},
    {L"Easy", L"Easy-Dism (für die WIM-Verwaltung)", 8},
    {L"DrvBk", L"Treiber-Backup", 9},
    {host::kInstallMediaLink, L"Installationsmedium anpassen", 10},
    {host::kUsbStickLink, L"Installations-Stick schreiben", 11},
}};

inline constexpr const wchar_t* kToolsMenuStyle =
    L"<style> body {font-size: 16px; padding: 5px 5px;background:white;line-height: 150%;} a {transition: "
    L"color 0.3s} a:hover {color: lime} .textshadow {text-shadow: white 1 1; font-size: 16px; } </style>";

// The pieces of the menu text in order: style, "<body>", one piece per link, "</body>".
std::vector<std::wstring> ToolsMenuPieces();
std::wstring ToolsLinkPiece(const ToolsLink& link);

}  // namespace app
