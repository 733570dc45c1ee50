#pragma once
// The Tools menu text as the window must show it, written out in full.

inline constexpr const wchar_t kExpectedToolsMenuText[] =
    L"<style> body {font-size: 16px; padding: 5px 5px;background:white;line-height: 150%;} a {transition: color "
    L"0.3s} a:hover {color: lime} .textshadow {text-shadow: white 1 1; font-size: 16px; } </style>"
    L"<body>"
    L"<a title=\"\" href=\"EiEdit\">Ei.cfg-Vorlage bearbeiten</a><br/>"
    L"<a title=\"\" href=\"EiSrc\">Ei.cfg aus \"Sources bearbeiten\"</a><br/>"
    L"<a title=\"\" href=\"ESDUUP\">ESD/UUPs-konvertieren</a><br/>"
    L"<a title=\"\" href=\"WIM\">Wim-Datei erfassen</a><br/>"
    L"<a title=\"\" href=\"WINSetup\">Windows-Setup-Tools</a><br/>"
    L"<a title=\"\" href=\"CPU\">CPU-Check (für Windows 10)</a><br/>"
    L"<a title=\"\" href=\"Update\">Windows-Update reparieren</a><br/>"
    L"<a title=\"\" href=\"VHD\">VHD-Datei für Installation erstellen</a><br/>"
    L"<a title=\"\" href=\"Easy\">Easy-Dism (für die WIM-Verwaltung)</a><br/>"
    L"<a title=\"\" href=\"DrvBk\">Treiber-Backup</a><br/>"
    L"<a title=\"\" href=\"Medium\">Installationsmedium anpassen</a><br/>"
    L"<a title=\"\" href=\"USBStick\">Installations-Stick schreiben</a><br/>"
    L"</body>";
