/*
 * Turns the command line into Options in one pass from left to right, or into a refusal with the
 * usage text at the first problem found. Position matters for the boot options: a platform applies
 * to the -b options after it, while -no-emul-boot and -boot-load-size change the latest -b before
 * them. What can only be judged as a whole, such as missing options or the number of source
 * folders, is checked after the pass.
 */
#include "isowriter/options.h"

#include <charconv>

namespace isowriter {

const char* const kUsage =
    "Aufruf: mkisofs -iso-level 4 [-r] [-udf] [-force-uppercase] [-duplicates-once] [-volid NAME]\n"
    "        [-hide NAME] [-hide-udf NAME] [-eltorito-platform x86|efi] -b BOOTDATEI -no-emul-boot\n"
    "        [-boot-load-size SEKTOREN] ... -o ABBILD QUELLORDNER\n";

namespace {

ParseResult Refuse(std::string why) { return {std::nullopt, "Fehler: " + why + "\n" + kUsage}; }

// The entire text must be digits: "4x", "+4" and " 4" all give nothing, as does a value that
// overflows or exceeds max. Zero passes here, so a caller that cannot use it must refuse it
// itself.
std::optional<unsigned> WholeNumber(std::string_view text, unsigned max) {
  unsigned value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty() || value > max) return std::nullopt;
  return value;
}

std::optional<std::uint8_t> Platform(std::string_view text) {
  if (text == "x86" || text == "0" || text == "0x00") return 0x00;
  if (text == "efi" || text == "0xEF" || text == "0xef") return 0xEF;
  return std::nullopt;
}

bool HasWildcard(std::string_view text) { return text.find_first_of("*?[") != std::string_view::npos; }

}  // namespace

ParseResult ParseArguments(const std::vector<std::string>& args) {
  Options options;
  bool levelGiven = false;
  // Stays in force until changed: "-b a -eltorito-platform efi -b b" gives a the platform 0x00 and
  // b 0xEF.
  std::uint8_t platform = 0x00;
  std::vector<std::string> operands;
  bool outputGiven = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Advances i past the value, so the loop does not read it again as an option. The next
    // argument is taken as it stands, even if it begins with a dash.
    auto value = [&](std::string& into) {
      if (i + 1 >= args.size()) return false;
      into = args[++i];
      return true;
    };
    std::string text;
    if (arg == "-iso-level") {
      if (!value(text)) return Refuse("-iso-level ohne Wert.");
      if (text != "4") return Refuse("nur -iso-level 4 wird unterstützt, nicht " + text + ".");
      levelGiven = true;
    } else if (arg == "-r") {
      options.rockRidge = true;
    } else if (arg == "-udf") {
      options.udf = true;
    } else if (arg == "-force-uppercase") {
      options.upperCase = true;
    } else if (arg == "-duplicates-once") {
      options.duplicatesOnce = true;
    } else if (arg == "-volid") {
      if (!value(options.volumeId)) return Refuse("-volid ohne Wert.");
      // Counts bytes, not characters: an umlaut in UTF-8 uses two of the 32.
      if (options.volumeId.size() > 32) return Refuse("die Bezeichnung ist länger als 32 Bytes.");
    } else if (arg == "-hide" || arg == "-hide-udf") {
      if (!value(text) || text.empty()) return Refuse(arg + " ohne Wert.");
      if (HasWildcard(text)) return Refuse(arg + " nimmt einen Namen, kein Muster: " + text);
      (arg == "-hide" ? options.hidden : options.hiddenUdf).push_back(text);
    } else if (arg == "-eltorito-platform") {
      if (!value(text)) return Refuse("-eltorito-platform ohne Wert.");
      const auto id = Platform(text);
      if (!id) return Refuse("unbekannte Plattform " + text + " (x86 oder efi).");
      platform = *id;
    } else if (arg == "-b") {
      BootEntry entry;
      if (!value(entry.image) || entry.image.empty()) return Refuse("-b ohne Startdatei.");
      entry.platform = platform;
      options.boot.push_back(entry);
    } else if (arg == "-no-emul-boot") {
      // back() below needs an entry to exist.
      if (options.boot.empty()) return Refuse("-no-emul-boot vor dem ersten -b.");
      options.boot.back().noEmulation = true;
    } else if (arg == "-boot-load-size") {
      if (options.boot.empty()) return Refuse("-boot-load-size vor dem ersten -b.");
      if (!value(text)) return Refuse("-boot-load-size ohne Wert.");
      // The upper bound makes the narrowing to 16 bits below lossless.
      const auto sectors = WholeNumber(text, 0xFFFF);
      if (!sectors || *sectors == 0) return Refuse("ungültige Sektorzahl für -boot-load-size: " + text);
      options.boot.back().loadSectors = static_cast<std::uint16_t>(*sectors);
    } else if (arg == "-o") {
      // Unlike -volid, where a later value replaces the earlier one, a second output is refused.
      if (outputGiven) return Refuse("-o ist doppelt angegeben.");
      if (!value(options.output) || options.output.empty()) return Refuse("-o ohne Abbilddatei.");
      outputGiven = true;
    } else if (!arg.empty() && arg[0] == '-') {
      // A lone "-" ends up here too, while an empty argument counts as an operand.
      return Refuse("unbekannte Option " + arg);
    } else {
      operands.push_back(arg);
    }
  }
  if (!levelGiven) return Refuse("-iso-level 4 fehlt.");
  if (!outputGiven) return Refuse("-o fehlt.");
  if (operands.size() != 1) return Refuse("genau ein Quellordner wird erwartet.");
  // Can be checked only now, since -no-emul-boot comes after the -b it belongs to. Without boot
  // entries there is nothing to refuse.
  for (const BootEntry& entry : options.boot)
    if (!entry.noEmulation) return Refuse("nur Starteinträge ohne Emulation (-no-emul-boot) werden unterstützt.");
  options.source = operands.front();
  return {std::move(options), {}};
}

}  // namespace isowriter
