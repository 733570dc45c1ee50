#pragma once
// The log as a text file for a request for help: its proposed name and its bytes.
#include <string>
#include <vector>

namespace exec {

inline constexpr const wchar_t* kLogFileFilter = L"Textdatei (*.txt)|*.txt";
inline constexpr const wchar_t* kLogNotSaved = L"Fehler: Das Log konnte nicht gespeichert werden.";

// "zhfWinMediforge-Log-JJJJ-MM-TT-hhmm.txt"
std::wstring LogFileName(int year, int month, int day, int hour, int minute);
// UTF-8 with a byte-order mark, each line ended by CR LF.
std::string LogFileBytes(const std::vector<std::wstring>& lines);

}  // namespace exec
