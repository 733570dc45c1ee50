#pragma once
// The writer's command line: split by the Windows rules, then read as options. Only the
// options it honours are accepted; anything else is refused, never ignored.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "writer_common/text.h"

namespace isowriter {

// Split by the Windows rules, as both writers split their command lines.
using writer::SplitCommandLine;

struct BootEntry {
  std::string image;            // relative to the source folder, '/' or '\' separated
  std::uint8_t platform = 0;    // 0 x86 BIOS, 0xEF UEFI
  bool noEmulation = false;
  std::optional<std::uint16_t> loadSectors;  // virtual 512-byte sectors; default: the image's size
};

struct Options {
  bool rockRidge = false;
  bool udf = false;
  bool upperCase = false;
  bool duplicatesOnce = false;
  std::string volumeId = "CDROM";
  std::vector<std::string> hidden;     // from the ISO 9660 and Rock Ridge tree
  std::vector<std::string> hiddenUdf;  // from the UDF tree
  std::vector<BootEntry> boot;
  std::string catalog = "boot.catalog";  // the boot catalog's name in the root
  std::string output;
  std::string source;
};

struct ParseResult {
  std::optional<Options> options;
  std::string error;  // German, for standard error, when options is empty
};

// The arguments after the program name, as UTF-8.
ParseResult ParseArguments(const std::vector<std::string>& args);

extern const char* const kUsage;

}  // namespace isowriter
