#pragma once
// The stick writer's command line, read as options. Only the options it honours are
// accepted; anything else is refused, never ignored. Pure: no file is looked at here.
//   usbwriter [--scheme mbr|gpt] [--label NAME] [--verify] [--split-size MB] [--size BYTES]
//             [--pipe \\.\pipe\NAME] FOLDER TARGET
//   usbwriter --list
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace usbwriter {

enum class Scheme { Mbr, Gpt };

// The split size's limits in MiB: a part must stay below FAT32's 4 GiB.
inline constexpr std::uint64_t kSplitDefaultMiB = 4000;
inline constexpr std::uint64_t kSplitMaxMiB = 4095;

struct Options {
  bool list = false;  // --list: print the USB disks, write nothing
  Scheme scheme = Scheme::Mbr;
  std::string label = "WINSETUP";  // as the boot sector and the root's label entry carry it
  bool verify = false;
  std::uint64_t splitBytes = kSplitDefaultMiB << 20;
  std::optional<std::uint64_t> size;  // a new image's size in bytes
  std::string pipe;  // --pipe: every line into this named pipe instead of the console
  std::string source;
  std::string target;
};

struct ParseResult {
  std::optional<Options> options;
  std::string error;  // German, for standard error, when options is empty
};

// The arguments after the program name, as UTF-8.
ParseResult ParseArguments(const std::vector<std::string>& args);

// The volume label as FAT32 keeps it: at most 11 characters of A-Z, 0-9, blank and
// ! # $ % & ' ( ) - @ ^ _ ` { } ~, lower-case letters raised; nothing for any other text.
std::optional<std::string> VolumeLabel(const std::string& text);

extern const char* const kUsage;

// Said once after every refusal before the first write, the command line's included.
inline constexpr const char* kNothingWritten = "Der Stick wurde nicht beschrieben.";

}  // namespace usbwriter
