#include "writer_common/windows_names.h"

#include "writer_common/text.h"

namespace writer {
namespace {

bool DeviceName(std::u32string_view name) {
  // Windows takes these as devices, with any extension ("nul.txt" is the device too) and
  // blanks before it, in any case; COM and LPT also with the superscript digits 1 to 3.
  std::u32string base(name.substr(0, name.find(U'.')));
  while (!base.empty() && base.back() == U' ') base.pop_back();
  for (char32_t& c : base) c = UpperCase(c);
  for (const char32_t* device : {U"CON", U"PRN", U"AUX", U"NUL", U"CONIN$", U"CONOUT$"})
    if (base == device) return true;
  if (base.size() != 4 || (base.rfind(U"COM", 0) != 0 && base.rfind(U"LPT", 0) != 0)) return false;
  const char32_t digit = base[3];
  return (digit >= U'0' && digit <= U'9') || digit == U'\u00B9' || digit == U'\u00B2' || digit == U'\u00B3';
}

}  // namespace

std::string WindowsNameProblem(std::string_view utf8Name) {
  const auto points = DecodeUtf8(utf8Name);
  if (!points || points->empty()) return "Der Name ist kein gültiges Unicode.";
  for (char32_t c : *points)
    if (c < 0x20 || std::u32string_view(U"\\/:*?\"<>|").find(c) != std::u32string_view::npos)
      return "Der Name enthält ein Zeichen, das Windows nicht zulässt (\\ / : * ? \" < > | oder ein Steuerzeichen).";
  if (points->back() == U'.' || points->back() == U' ')
    return "Der Name endet mit einem Punkt oder Leerzeichen; Windows könnte die Datei nicht öffnen.";
  if (DeviceName(*points)) return "Der Name ist ein Gerätename (wie CON oder NUL); Windows könnte die Datei nicht öffnen.";
  return {};
}

}  // namespace writer
