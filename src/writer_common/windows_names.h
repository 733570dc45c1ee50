#pragma once
// Names Windows cannot open: what both writers know of them. Pure.
#include <string>
#include <string_view>

namespace writer {

// Why Windows could not open a file of this name (a file on a stick the writer made, or one
// a Windows reader finds on an image); empty when it can: valid UTF-8, none of
// \ / : * ? " < > | or control characters, no trailing dot or blank (Windows strips them),
// no device name (CON, PRN, AUX, NUL, CONIN$, CONOUT$, COM0-9, LPT0-9, COM and LPT with ¹ ² ³,
// in any case, with any extension). German.
std::string WindowsNameProblem(std::string_view utf8Name);

}  // namespace writer
