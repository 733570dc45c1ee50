// The ISO writer's command line: its own splitter agrees with the Windows rules on any line,
// the line the ISO page builds for any folders arrives as the page meant it, and the option
// reader either refuses or gives a complete set of options.
#include "fuzz_input.h"
#include "isowriter/names.h"
#include "isowriter/options.h"
#include "media/media_commands.h"
#include "windows_argv.h"

namespace {

std::u16string Units(const std::wstring& text) {
  std::u16string units;
  for (wchar_t c : text) {
    if (c < 0x10000) {
      units += static_cast<char16_t>(c);
    } else {
      units += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      units += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    }
  }
  return units;
}

std::vector<std::string> Arguments(const std::vector<std::u16string>& split) {
  std::vector<std::string> args;
  for (size_t i = 1; i < split.size(); ++i) args.push_back(isowriter::Utf16ToUtf8(split[i]).value_or("?"));
  return args;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto values = fuzz::Values(data, size);
  values.resize(3);
  for (std::wstring& v : values) std::erase(v, L'\0');

  // Any line: the writer's splitter and the reference rules give the same arguments.
  const std::wstring line = values[0] + L" " + values[1];
  const auto reference = fuzz::SplitWindowsCommandLine(line);
  const auto own = isowriter::SplitCommandLine(Units(line));
  fuzz::Check(own.size() == reference.size(), "the writer splits into another number of arguments");
  for (size_t i = 0; i < own.size(); ++i)
    fuzz::Check(own[i] == Units(reference[i]), "the writer splits an argument differently");

  // The options read from any argument list are complete or refused with the usage text.
  const isowriter::ParseResult any = isowriter::ParseArguments(Arguments(own));
  if (any.options) {
    fuzz::Check(!any.options->output.empty(), "accepted without an image path");
    for (const auto& entry : any.options->boot) fuzz::Check(entry.noEmulation, "accepted an emulated boot entry");
    fuzz::Check(any.options->volumeId.size() <= 32, "accepted a label longer than 32 bytes");
  } else {
    fuzz::Check(any.error.find("Aufruf: mkisofs") != std::string::npos, "refused without the usage text");
  }

  // The ISO page's own lines for any two folders: both option strings are understood and the
  // folders arrive as they were typed.
  const std::wstring& isoFolder = values[1];
  const std::wstring& files = values[2];
  if (files.empty() || files[0] == L'-' || isoFolder.empty()) return 0;
  for (const bool folderSource : {true, false}) {
    const std::wstring page = media::MkisofsCommand(L"C:\\zhf\\", folderSource, isoFolder, files);
    const isowriter::ParseResult parsed = isowriter::ParseArguments(Arguments(isowriter::SplitCommandLine(Units(page))));
    fuzz::Check(parsed.options.has_value(), "an ISO page command line was refused");
    fuzz::Check(Units(platform::FromUtf8(parsed.options->source)) == Units(files), "the files folder changed");
    fuzz::Check(Units(platform::FromUtf8(parsed.options->output)) == Units(isoFolder + L"\\Windows.iso"),
                "the image path changed");
    fuzz::Check(parsed.options->upperCase == !folderSource, "upper case does not follow the option string");
  }
  return 0;
}
