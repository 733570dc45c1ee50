// No VHD file name that the page accepts gives cmd a place to split a line of VHD.bat or a
// character that starts a command, a redirection or an expansion.
#include <string_view>

#include "fuzz_input.h"
#include "imaging/imaging_commands.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::wstring name = platform::FromUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!imaging::VhdFileNameUsable(name)) return 0;
  fuzz::Check(!name.empty(), "an empty name was accepted");
  for (wchar_t c : name) {
    fuzz::Check(c > 0x20 && c < 0x7F, "a control character, a blank or a letter outside ASCII was accepted");
    fuzz::Check(std::wstring_view(L",;=&|<>^%\"").find(c) == std::wstring_view::npos,
                "a separator or command character of cmd was accepted");
  }
  const auto lines = imaging::VhdScriptLines(L"25000", name, false);
  fuzz::Check(lines.size() == 34 && lines[3] == L"SET VHDXFile=" + name, "the script does not carry the name");
  return 0;
}
