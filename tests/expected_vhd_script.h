/*
 * Gives the batch text that has diskpart create, attach, partition and format a virtual disk, with
 * only its name, size and type taken from the caller.
 */
#pragma once
// VHD.bat as it must be written, line by line.
#include <string>
#include <vector>

// The arguments go in unquoted and must not be null; the name is inserted once, and later lines
// reach it through %VHDXFile%.
inline std::vector<std::wstring> ExpectedVhdLines(const wchar_t* name, const wchar_t* size, const wchar_t* type) {
  // The first write to VHD.script uses > to replace an old one, the next ones >> to append, so
  // diskpart runs them in this order.
  return {
      L"@echo off",
      L"cd /d %~dp0",
      L"set pathDrive=%cd:~0,2%",
      std::wstring(L"SET VHDXFile=") + name,
      L"If Exist %pathDrive%\\%VHDXFile% goto error",
      L"echo Erstelle VHD-Datei",
      L"SET SCRIPTFILE=VHD.script",
      std::wstring(L"echo CREATE VDISK FILE=%pathDrive%\\%VHDXFile% MAXIMUM=") + size + L" TYPE=" + type +
          L" > %SCRIPTFILE%",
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
