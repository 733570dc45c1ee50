/*
 * Reads the command line in one pass from left to right and ends with either filled options or a
 * refusal text. Each value is checked and stored as soon as it is met, while operands are gathered
 * separately. Whether the arguments fit together is judged only after the loop, because --list may
 * stand anywhere among them. The first fault ends the parsing, and no state outlives a call.
 */
#include "usbwriter/options.h"
#include "usbwriter/sector.h"
#include "usbwriter/volume_label.h"

#include <cctype>
#include <charconv>
#include <string_view>

namespace usbwriter {

const char* const kUsage =
    "Aufruf: usbwriter [--scheme mbr|gpt] [--label NAME] [--verify] [--split-size MB] [--size BYTES]\n"
    "                 [--pipe \\\\.\\pipe\\NAME] ORDNER ZIEL\n"
    "        usbwriter --list\n"
    "  ORDNER  der Ordner mit den Installationsdateien (er enthält sources\\boot.wim)\n"
    "  ZIEL    ein ganzer Datenträger (\\\\.\\PhysicalDriveN) oder eine Abbilddatei\n"
    "  --pipe  die Ausgabe in diese benannte Pipe; schließt ihr Leser sie, bricht der Lauf ab\n";

namespace {

// Leaves options empty, which marks the result as a refusal, and puts the usage text behind the
// reason.
ParseResult Refuse(std::string why) {
  return {std::nullopt, "Fehler: " + why + " " + kNothingWritten + "\n" + kUsage};
}

// Takes decimal digits only: from_chars accepts neither leading blanks nor a plus sign, and no
// minus for an unsigned type. A number beyond 64 bits comes back as an error, and the end check
// turns away a rest such as the "x" in "12x".
std::optional<std::uint64_t> WholeNumber(std::string_view text) {
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// "\\.\pipe\NAME": a local named pipe; NAME has no backslash.
bool IsPipeName(std::string_view text) {
  constexpr std::string_view kPrefix = "\\\\.\\pipe\\";
  // Equal length would be the prefix without a NAME. The check also keeps text[i] in range below.
  if (text.size() <= kPrefix.size()) return false;
  // Only the typed text is lowered, so kPrefix itself must stay in lower case or nothing would
  // match.
  for (std::size_t i = 0; i < kPrefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != kPrefix[i]) return false;
  return text.substr(kPrefix.size()).find('\\') == std::string_view::npos;
}

}  // namespace

std::optional<std::string> VolumeLabel(const std::string& text) { return FatVolumeLabel(std::string_view(text)); }

ParseResult ParseArguments(const std::vector<std::string>& args) {
  Options options;
  std::vector<std::string> operands;
  // The defaults look like given values, so repeats need these flags. size and pipe do without:
  // empty means not given.
  bool schemeGiven = false, labelGiven = false, splitGiven = false;
  bool operandsOnly = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Moves i on to the value, so the loop does not read it again as an option. The value is taken
    // whatever it looks like: "--label --verify" makes "--verify" the label's text.
    auto value = [&](std::string& into) {
      if (i + 1 >= args.size()) return false;
      into = args[++i];
      return true;
    };
    std::string text;
    // An empty argument becomes an operand before arg[0] is looked at; the checks after the loop
    // refuse it by its place.
    if (operandsOnly || arg.empty() || arg[0] != '-' || arg == "-") {
      operands.push_back(arg);
    } else if (arg == "--") {
      operandsOnly = true;
    } else if (arg == "--list") {
      options.list = true;
    } else if (arg == "--scheme") {
      if (schemeGiven) return Refuse("--scheme ist doppelt angegeben.");
      if (!value(text)) return Refuse("--scheme ohne Wert.");
      if (text == "mbr") {
        options.scheme = Scheme::Mbr;
      } else if (text == "gpt") {
        options.scheme = Scheme::Gpt;
      } else {
        return Refuse("unbekannte Partitionstabelle " + text + " (mbr oder gpt).");
      }
      schemeGiven = true;
    } else if (arg == "--label") {
      if (labelGiven) return Refuse("--label ist doppelt angegeben.");
      if (!value(text)) return Refuse("--label ohne Wert.");
      const auto label = VolumeLabel(text);
      if (!label)
        return Refuse("ungültige Bezeichnung \"" + text +
                      "\": höchstens 11 Zeichen aus A-Z, 0-9, Leerzeichen und ! # $ % & ' ( ) - @ ^ _ ` { } ~.");
      options.label = *label;
      labelGiven = true;
    } else if (arg == "--verify") {
      options.verify = true;
    } else if (arg == "--split-size") {
      if (splitGiven) return Refuse("--split-size ist doppelt angegeben.");
      if (!value(text)) return Refuse("--split-size ohne Wert.");
      const auto mib = WholeNumber(text);
      if (!mib || *mib < 1 || *mib > kSplitMaxMiB)
        return Refuse("ungültige Teilgröße " + text + " (1 bis 4095 MB, damit jeder Teil unter 4 GB bleibt).");
      // The range check comes first, so the shift cannot overflow: 4095 << 20 is 4,293,918,720
      // bytes, 1 MiB below 4 GiB.
      options.splitBytes = *mib << 20;
      splitGiven = true;
    } else if (arg == "--size") {
      if (options.size) return Refuse("--size ist doppelt angegeben.");
      if (!value(text)) return Refuse("--size ohne Wert.");
      const auto bytes = WholeNumber(text);
      if (!bytes || *bytes == 0 || *bytes % kSectorBytes != 0)
        return Refuse("ungültige Größe " + text + " (Bytes, ein Vielfaches von 512).");
      options.size = *bytes;
    } else if (arg == "--pipe") {
      if (!options.pipe.empty()) return Refuse("--pipe ist doppelt angegeben.");
      if (!value(text)) return Refuse("--pipe ohne Wert.");
      // Only a pipe: the writer runs elevated, and a file named here would be written over.
      if (!IsPipeName(text)) return Refuse("ungültige Ausgabe " + text + " (eine benannte Pipe \\\\.\\pipe\\NAME).");
      options.pipe = text;
    } else {
      return Refuse("unbekannte Option " + arg);
    }
  }
  if (options.list) {
    // The flags catch even a value equal to the default, such as "--list --scheme mbr".
    if (!operands.empty() || schemeGiven || labelGiven || splitGiven || options.verify || options.size ||
        !options.pipe.empty())
      return Refuse("--list nimmt keine weiteren Angaben.");
    return {std::move(options), {}};
  }
  if (operands.size() != 2) return Refuse("erwartet werden genau ein Quellordner und ein Ziel.");
  if (operands[0].empty()) return Refuse("der Quellordner ist leer angegeben.");
  if (operands[1].empty()) return Refuse("das Ziel ist leer angegeben.");
  options.source = operands[0];
  options.target = operands[1];
  return {std::move(options), {}};
}

}  // namespace usbwriter
