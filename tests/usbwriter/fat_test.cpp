// FAT32's numbers: geometry by fatgen103, the boot sector and FSInfo, times, names.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "usbwriter/fat_format.h"
#include "usbwriter/fat_names.h"
#include "writer_common/text.h"

namespace usbwriter {
namespace {

constexpr std::uint64_t kGiB = 1ull << 30;
std::uint64_t Sectors(std::uint64_t bytes) { return bytes / 512; }

// Reads a little-endian number by starting at its highest byte: 00 02 with width 2 gives 0x0200 =
// 512. Width may be at most 8.
std::uint64_t Le(const std::uint8_t* p, int width) {
  std::uint64_t value = 0;
  for (int i = width - 1; i >= 0; --i) value = value << 8 | p[i];
  return value;
}

// The partition of a disk of `bytes`, from sector 2048 to the end.
FatGeometry GeometryOf(std::uint64_t diskBytes) {
  // The first 2048 sectors, one MiB, lie before the partition, so the volume is that much smaller
  // than the disk.
  const auto geometry = ChooseGeometry(Sectors(diskBytes) - 2048, 2048);
  EXPECT_TRUE(geometry) << diskBytes;
  // A refused size is already reported above; the empty geometry lets the caller's checks go on
  // without reading an empty optional.
  return geometry.value_or(FatGeometry{});
}

TEST(FatGeometry, ClusterSizesFollowTheTable) {
  EXPECT_EQ(GeometryOf(1000000000).ClusterBytes(), 4096u);
  EXPECT_EQ(GeometryOf(8 * kGiB).ClusterBytes(), 4096u) << "8 GiB of partition or less: 4 KiB";
  // Two MiB more on the disk leave a partition of 8 GiB plus one MiB, just past the step. The 16
  // and 32 GiB steps are tried the same way.
  EXPECT_EQ(GeometryOf(8 * kGiB + 2 * 1048576).ClusterBytes(), 8192u);
  EXPECT_EQ(GeometryOf(16 * kGiB).ClusterBytes(), 8192u);
  EXPECT_EQ(GeometryOf(16 * kGiB + 2 * 1048576).ClusterBytes(), 16384u);
  EXPECT_EQ(GeometryOf(32 * kGiB).ClusterBytes(), 16384u);
  EXPECT_EQ(GeometryOf(32 * kGiB + 2 * 1048576).ClusterBytes(), 32768u);
  EXPECT_EQ(GeometryOf(2048 * kGiB).ClusterBytes(), 32768u);
}

TEST(FatGeometry, SmallVolumesTakeSmallerClustersToStayFat32) {
  // 200 MB with 4 KiB clusters would give 48,000 clusters: FAT16 territory.
  const FatGeometry small = GeometryOf(200000000);
  EXPECT_LT(small.ClusterBytes(), 4096u);
  EXPECT_GE(small.clusters, kMinClusters);
  const FatGeometry tiny = GeometryOf(40000000);
  // 40,000,000 bytes are 78,125 sectors, of which 76,077 are in the partition. Only clusters of
  // one sector keep the count above the minimum; two sectors each would halve it to about 38,000.
  EXPECT_EQ(tiny.ClusterBytes(), 512u);
  EXPECT_GE(tiny.clusters, kMinClusters);
  // 30,000,000 bytes are 58,593 sectors, too few even before the FATs take their share.
  EXPECT_FALSE(ChooseGeometry(Sectors(30000000), 2048)) << "below 65,525 clusters of 512 bytes";
  EXPECT_FALSE(ChooseGeometry(0x100000000ull, 2048)) << "more sectors than 32 bits count";
}

TEST(FatGeometry, EveryVolumeIsConsistentAndItsDataStartsOnAWholeMiB) {
  // Grows by 30 percent and an uneven number of sectors each time, so that the sizes are not round
  // and leave remainders at the end of the volume.
  for (std::uint64_t bytes = 36000000; bytes < 4096 * kGiB; bytes = bytes * 13 / 10 + 512 * 977) {
    const std::uint64_t disk = Sectors(bytes);
    // Sector numbers have 32 bits, so a disk beyond 2 TiB is used only up to sector 2³², counted
    // from the start of the disk.
    const std::uint64_t volume = std::min<std::uint64_t>(disk, 0x100000000ull) - 2048;
    const auto g = ChooseGeometry(volume, 2048);
    ASSERT_TRUE(g) << bytes;
    // The alignment counts from the start of the disk, not of the partition, hence the added 2048.
    EXPECT_EQ((2048 + g->DataStart()) % 2048, 0u) << bytes;
    EXPECT_GE(g->clusters, kMinClusters);
    EXPECT_LE(g->clusters, kMaxClusters);
    // Sectors at the end that do not fill a cluster are left unused.
    EXPECT_EQ(g->clusters, (volume - g->DataStart()) / g->sectorsPerCluster);
    // A 512-byte sector holds 128 entries of four bytes. Two entries are added because the first
    // two of the FAT belong to no cluster.
    EXPECT_GE(std::uint64_t{g->fatSectors} * 128, g->clusters + 2ull) << "the FAT holds every cluster";
    // No more than one MiB (plus fatgen103's own slack of a few sectors) beyond what is needed.
    EXPECT_LE(std::uint64_t{g->fatSectors}, (g->clusters + 2ull + 127) / 128 + 1024 + 16 + g->clusters / 128 / 64);
  }
}

TEST(FatGeometry, BootSectorCarriesTheParameterBlock) {
  const FatGeometry g = GeometryOf(1000000000);
  std::array<std::uint8_t, 420> code;
  // A filler unlike the fields around it shows where the code begins and ends: 420 bytes from
  // offset 90 through 509.
  code.fill(0xCC);
  const auto s = BootSector(g, VolumeFacts{2048, 0xA1B2C3D4, "WINSETUP"}, code);
  EXPECT_EQ(s[0], 0xEB);
  // The jump counts from the byte after its two: 2 + 0x58 = 90, the offset of the boot code
  // checked below. Moving the code means changing this byte.
  EXPECT_EQ(s[1], 0x58);
  EXPECT_EQ(s[2], 0x90);
  EXPECT_EQ(Le(&s[11], 2), 512u);
  // Eight sectors of 512 bytes make the 4096-byte cluster that a disk of this size gets.
  EXPECT_EQ(s[13], 8);
  EXPECT_EQ(Le(&s[14], 2), 32u);
  EXPECT_EQ(s[16], 2);
  // This and the other two zero fields are the 16-bit ones of older FATs. They stay zero so that
  // readers take the 32-bit values at 32 and 36.
  EXPECT_EQ(Le(&s[17], 2), 0u);
  EXPECT_EQ(Le(&s[19], 2), 0u);
  EXPECT_EQ(s[21], 0xF8);
  EXPECT_EQ(Le(&s[22], 2), 0u);
  // The partition's first sector as given in VolumeFacts; boot code needs it to turn sectors of
  // the volume into sectors of the disk.
  EXPECT_EQ(Le(&s[28], 4), 2048u);
  EXPECT_EQ(Le(&s[32], 4), g.totalSectors);
  EXPECT_EQ(Le(&s[36], 4), g.fatSectors);
  EXPECT_EQ(Le(&s[44], 4), 2u);
  // FSInfo lies in sector 1 and the copy of the boot sector in sector 6, both within the 32
  // reserved sectors.
  EXPECT_EQ(Le(&s[48], 2), 1u);
  EXPECT_EQ(Le(&s[50], 2), 6u);
  EXPECT_EQ(s[66], 0x29);
  EXPECT_EQ(Le(&s[67], 4), 0xA1B2C3D4u);
  // Padded with blanks to 11 characters, without a terminator.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&s[71]), 11), "WINSETUP   ");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&s[82]), 8), "FAT32   ");
  EXPECT_EQ(s[90], 0xCC);
  EXPECT_EQ(s[509], 0xCC);
  EXPECT_EQ(s[510], 0x55);
  EXPECT_EQ(s[511], 0xAA);
}

TEST(FatGeometry, FsInfoHasItsSignaturesAndCounts) {
  const auto s = FsInfoSector(12345, 678);
  EXPECT_EQ(Le(&s[0], 4), 0x41615252u);
  EXPECT_EQ(Le(&s[484], 4), 0x61417272u);
  // The free clusters come first and the hint for the next free one after them, in the order of
  // the arguments. Swapping them would still look valid to a reader.
  EXPECT_EQ(Le(&s[488], 4), 12345u);
  EXPECT_EQ(Le(&s[492], 4), 678u);
  EXPECT_EQ(Le(&s[508], 4), 0xAA550000u);
}

TEST(FatTimes, AreClampedTo1980Through2107) {
  const FatTime early = ToFatTime(0);  // 1970
  // The date packs the years since 1980, the month and the day. A time before 1980 becomes the
  // first day that can be stored, at midnight.
  EXPECT_EQ(early.date, (0 << 9) | (1 << 5) | 1);
  EXPECT_EQ(early.time, 0);
  const FatTime late = ToFatTime(5000000000);  // 2128
  // Seven bits for the year end at 127, which is 2107. Later times become that year's last moment
  // instead of wrapping round to 1980.
  EXPECT_EQ(late.date, (127 << 9) | (12 << 5) | 31);
  // Seconds are stored in steps of two, so 29 stands for 58.
  EXPECT_EQ(late.time, (23 << 11) | (59 << 5) | 29);
  const FatTime t = ToFatTime(1700000001);  // 2023-11-14 22:13:21
  EXPECT_EQ(t.date, (43 << 9) | (11 << 5) | 14);
  EXPECT_EQ(t.time, (22 << 11) | (13 << 5) | 10);
  // 21 seconds are ten steps of two and one left over, which goes here as 100 hundredths.
  EXPECT_EQ(t.tenths, 100) << "the odd second";
}

ShortName Short(const char* text) {
  ShortName name;
  // Copies exactly 11 bytes, so the text must be padded to that length.
  std::memcpy(name.data(), text, 11);
  return name;
}

// The length is given because a short name has no terminator.
std::string Text(const ShortName& name) { return std::string(name.data(), 11); }

TEST(FatNames, ValidShortNamesStandForThemselvesWithTheirCase) {
  auto as = [](const char* name) { return ShortNamer::AsItIs(name); };
  ASSERT_TRUE(as("efi"));
  EXPECT_EQ(Text(as("efi")->name), "EFI        ");
  // 0x08 marks a lower-case base and 0x10 a lower-case extension, so setup.exe has both, 0x18.
  // With these flags a plain lower-case name keeps its look without a long name.
  EXPECT_EQ(as("efi")->caseFlags, 0x08);
  EXPECT_EQ(as("bootmgr")->caseFlags, 0x08);
  EXPECT_EQ(Text(as("setup.exe")->name), "SETUP   EXE");
  EXPECT_EQ(as("setup.exe")->caseFlags, 0x18);
  EXPECT_EQ(as("SETUP.exe")->caseFlags, 0x10);
  EXPECT_EQ(as("setup.EXE")->caseFlags, 0x08);
  EXPECT_EQ(as("BOOT.WIM")->caseFlags, 0);
  EXPECT_EQ(as("Setup.exe")->caseFlags, 0x10) << "a mixed part keeps upper case; the long name has the rest";
  EXPECT_EQ(Text(as("a1$~{}.x")->name), "A1$~{}  X  ");
  // In order: a base over eight characters, an extension over three, a second dot, an empty base,
  // a blank, a letter beyond ASCII, a character short names forbid, an empty extension, and
  // brackets.
  for (const char* bad : {"toolongname", "a.long", "two.dots.x", ".hidden", "a b", "ä", "a+b", "name.", "a[1]"})
    EXPECT_FALSE(as(bad)) << bad;
}

TEST(FatNames, OtherNamesGetUniqueTails) {
  ShortNamer namer;
  const std::vector<std::string> names = {"install.swm", "Program Files", "Programmdaten", "Größe.txt",
                                          "a very long file name.text", "PROGRA~1", "progra~2.x", ".config",
                                          "x.tar.gz", "+++"};
  // Every name is claimed before the first is assigned. Otherwise "Program Files" would take
  // PROGRA~1, which belongs to a later entry of the list.
  for (const std::string& name : names) namer.Claim(name);
  std::set<std::string> seen;
  std::vector<std::string> shorts;
  for (const std::string& name : names) {
    const std::string text = Text(namer.Assign(name).name);
    // All 11 characters are compared, so two names may share a base when their extensions differ.
    EXPECT_TRUE(seen.insert(text).second) << "twice: " << text;
    shorts.push_back(text);
  }
  EXPECT_EQ(shorts[0], "INSTALL SWM");
  EXPECT_EQ(shorts[1], "PROGRA~2   ") << "PROGRA~1 is a name of the folder";
  EXPECT_EQ(shorts[2], "PROGRA~3   ");
  EXPECT_EQ(shorts[3], "GR__E~1 TXT") << "letters beyond ASCII become _";
  // Blanks vanish, the base is cut to six letters to leave room for the tail, and the extension is
  // cut to three.
  EXPECT_EQ(shorts[4], "AVERYL~1TEX");
  EXPECT_EQ(shorts[5], "PROGRA~1   ");
  EXPECT_EQ(shorts[7], "CONFIG~1   ");
  // Only the last dot separates the extension; the earlier one is dropped and its parts run
  // together as XTAR.
  EXPECT_EQ(shorts[8], "XTAR~1  GZ ");
  EXPECT_EQ(shorts[9], "___~1      ");
}

TEST(FatNames, AThousandNamesOfOneStemStayUniqueAndShort) {
  ShortNamer namer;
  std::set<std::string> seen;
  // Enough names to reach tails of five digits. Claim and Assign alternate here, so a name must
  // stay unique without the later ones being known.
  for (int i = 0; i < 12000; ++i) {
    const std::string name = "Eine lange Datei " + std::to_string(i) + ".dat";
    namer.Claim(name);
    const std::string text = Text(namer.Assign(name).name);
    EXPECT_TRUE(seen.insert(text).second) << text;
    EXPECT_EQ(text.substr(8), "DAT");
  }
  // The tail grows at the stem's cost so that the base keeps eight characters: four letters before
  // ~999, three before ~1000, two before ~10000.
  EXPECT_TRUE(seen.count("EINE~999DAT"));
  EXPECT_TRUE(seen.count("EIN~1000DAT"));
  EXPECT_TRUE(seen.count("EI~10000DAT"));
}

TEST(FatNames, AReservedNameIsTakenFromTheFoldedLongNameToo) {
  // "ſ~1" is not an 8.3 name, but Windows finds it as "S~1": ".s", whose basis is "S", must
  // not get that short name.
  ShortNamer namer;
  for (const char* name : {"ſ~1", ".s"}) namer.Claim(name);
  // The long s becomes _ and the "~1" of the name itself stays in the base, so the tail comes on
  // top of it.
  EXPECT_EQ(Text(namer.Assign("ſ~1").name), "_~1~1      ");
  // S~1 would be the first choice, but the other name folds to it, so counting goes on to 2.
  EXPECT_EQ(Text(namer.Assign(".s").name), "S~2        ");
}

// Unicode's own table, read from the Unicode Character Database: field 12 of each line is the
// simple upper-case mapping.
std::map<char32_t, char32_t> SimpleUpperCaseFromUnicodeData() {
  std::ifstream data("/usr/share/unicode/UnicodeData.txt");
  // The test goes on with an empty map after this, and the caller's check of its size then stops
  // it.
  EXPECT_TRUE(data) << "UnicodeData.txt is missing (Debian package unicode-data; scripts/install-deps.sh)";
  std::map<char32_t, char32_t> upper;
  for (std::string line; std::getline(data, line);) {
    std::vector<std::string> fields;
    std::stringstream split(line);
    for (std::string field; std::getline(split, field, ';');) fields.push_back(field);
    // Characters without an upper case are left out, so a lookup that finds nothing means that the
    // character stays as it is.
    if (fields.size() > 12 && !fields[12].empty())
      upper[static_cast<char32_t>(std::stoul(fields[0], nullptr, 16))] =
          static_cast<char32_t>(std::stoul(fields[12], nullptr, 16));
  }
  return upper;
}

TEST(FatNames, UpperCaseIsUnicodesSimpleMappingForTheWholePlane) {
  const std::map<char32_t, char32_t> upper = SimpleUpperCaseFromUnicodeData();
  ASSERT_GT(upper.size(), 1000u);
  std::size_t mapped = 0;
  // The counter is wider than 16 bits; a 16-bit one would wrap after 0xFFFF and never end the
  // loop.
  for (char32_t c = 0; c <= 0xFFFF; ++c) {
    const auto found = upper.find(c);
    const char32_t expected = found != upper.end() ? found->second : c;
    EXPECT_EQ(writer::UpperCase(c), expected) << std::hex << "U+" << static_cast<unsigned>(c);
    // Counts the characters that really change, so the test cannot pass on a table that maps next
    // to nothing within the plane.
    mapped += expected != c;
  }
  EXPECT_GT(mapped, 1000u);
  // Beyond the plane every character stays, also those Unicode gives an upper case
  // (Deseret, Adlam): Windows compares their UTF-16 halves as they are.
  for (char32_t c : {U'\U00010428', U'\U0001E922', U'\U0010FFFF'}) {
    // The first two must have a mapping in the table, or their staying unchanged would prove
    // nothing. U+10FFFF has none, so the comparison adds one for it.
    ASSERT_NE(upper.count(c) + (c == U'\U0010FFFF'), 0u) << "a character with a mapping beyond the plane";
    EXPECT_EQ(writer::UpperCase(c), c);
  }
}

TEST(FatNames, NamesAreOneExactlyWhenTheirSimpleUpperCaseIs) {
  const struct {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"Readme.txt", "README.TXT", true},
      {"ä", "Ä", true},
      {"ｆ.txt", "Ｆ.txt", true},  // full-width letters
      {"ǆ", "Ǆ", true},
      {"ǅ", "Ǆ", true},  // the title-case form has the same upper case
      {"ǅ", "ǆ", true},
      {"ǈ", "Ǉ", true},
      {"Bản cài đặt.txt", "BẢN CÀI ĐẶT.txt", true},  // Vietnamese, Latin Extended Additional
      {"ı", "I", true},                              // dotless i
      {"ſetup", "SETUP", true},                      // long s
      {"ς", "Σ", true},                              // final sigma
      {"σ", "ς", true},
      {"ⓐ", "Ⓐ", true},                     // circled letters
      {"ꙁ", "Ꙁ", true},                     // Cyrillic Extended-B
      {"ɐ", "Ɐ", true},                     // to a character three UTF-8 bytes long
      {"ß", "SS", false},                   // the full mapping would make these one; the simple one keeps ß
      {"ß", "ẞ", false},                    // capital sharp s has no small form in the simple upper case
      {"i", "İ", false},                    // I with dot stays itself
      {"K", "\u212A", false},               // Kelvin sign
      {"ω", "\u2126", false},               // ohm sign
      {"\U00010428", "\U00010400", false},  // Deseret, beyond the plane
      {"ｆ.txt", "f.txt", false},
  };
  // Comparing by upper case is not the same as by lower case: the Kelvin sign and the capital
  // sharp s have lower-case forms k and ß, so folding downwards would wrongly join those pairs.
  for (const auto& c : cases) EXPECT_EQ(FoldedName(c.a) == FoldedName(c.b), c.same) << c.a << " / " << c.b;
}

TEST(FatNames, DeviceNamesAreRefusedWithAnyExtensionAndInAnyCase) {
  const std::string device = "Der Name ist ein Gerätename (wie CON oder NUL); Windows könnte die Datei nicht öffnen.";
  // What counts is the part before the first dot, without blanks at its end: "NUL.tar.gz" and "nul
  // .txt" are both NUL. COM and LPT need exactly one digit, and the superscripts ¹, ² and ³ count
  // as digits.
  for (const char* name :
       {"CON",        "con",      "Con.txt", "PRN",    "prn.log",  "AUX",    "Aux.h",    "NUL",        "nul.txt",
        "NUL.tar.gz", "nul .txt", "COM0",    "com1",   "COM9.log", "COM¹",   "com².txt", "COM³",       "LPT0",
        "lpt5",       "LPT9.doc", "LPT¹",    "LPT².x", "lpt³",     "CONIN$", "conout$",  "CONIN$.txt", "ConOut$.log"})
    EXPECT_EQ(LongNameProblem(name), device) << name;
  // Near misses that must pass: no digit, two digits, another superscript, or more text before the
  // dot. In ".con" nothing stands before the first dot.
  for (const char* name :
       {"CONSOLE", "COM10", "LPT", "NUL_", "xcon", "CON_.txt", "COM", "COM⁴", "COM¹⁰", "COM1x", "con1", "PRN2.txt",
        "CONIN", "CONOUT", "CONIN$$", "AUXILIARY", ".con", "xnul.txt", "nul-.txt"})
    EXPECT_EQ(LongNameProblem(name), "") << name;
}

TEST(FatNames, LongNamesWindowsCannotOpenAreNamed) {
  EXPECT_EQ(LongNameProblem("Größe mit Umlauten.txt"), "");
  EXPECT_EQ(LongNameProblem("日本語 😀"), "");
  for (const char* bad : {"a:b", "a*b", "a?b", "a\"b", "a<b", "a>b", "a|b", "a\\b", "tab\tname", "end.", "end ", "CON",
                          "nul.txt", "Com1", "LPT9.log", "aux "})
    EXPECT_NE(LongNameProblem(bad), "") << bad;
  EXPECT_EQ(LongNameProblem("CONFIG"), "");
  EXPECT_EQ(LongNameProblem("COM10"), "");
  // The limit is 255 UTF-16 units and not characters: 128 emoji take two units each and are
  // refused, as 256 letters are.
  EXPECT_EQ(LongNameProblem(std::string(255, 'x')), "");
  EXPECT_NE(LongNameProblem(std::string(256, 'x')), "");
  std::string emoji;
  for (int i = 0; i < 128; ++i) emoji += "😀";  // 256 UTF-16 units
  EXPECT_NE(LongNameProblem(emoji), "");
}

TEST(FatNames, LongEntriesCarryTheNameInSlotsOf13) {
  EXPECT_EQ(ShortNameChecksum(Short("SETUP   EXE")), ShortNameChecksum(Short("SETUP   EXE")));
  // The checksum of fatgen103's algorithm, worked by hand for "A          ".
  std::uint8_t sum = 0;
  // Each step rotates the sum right by one bit and adds a character, keeping eight bits. After "A"
  // it is 65; the first blank gives 128 + 32 + 32 = 192.
  for (char c : std::string("A          ")) sum = static_cast<std::uint8_t>(((sum & 1) << 7) + (sum >> 1) + c);
  EXPECT_EQ(ShortNameChecksum(Short("A          ")), sum);
  const std::u16string units = LongNameUnits("abcdefghijklmnop");  // 16 units: two slots
  EXPECT_EQ(LongNameSlots(units.size()), 2u);
  // A name that fills its slot exactly gets no further slot for a terminator.
  EXPECT_EQ(LongNameSlots(13), 1u);
  EXPECT_EQ(LongNameSlots(14), 2u);
  std::uint8_t entry[32];
  PutLongEntry(entry, units, 2, true, 0x5A);
  // Slot number 2 plus 0x40, the mark of the name's last part.
  EXPECT_EQ(entry[0], 0x42);
  EXPECT_EQ(entry[11], 0x0F);
  EXPECT_EQ(entry[12], 0);
  // Ties the slot to its short entry; Windows ignores a long name whose checksum does not match.
  EXPECT_EQ(entry[13], 0x5A);
  EXPECT_EQ(Le(entry + 26, 2), 0u);
  // Slot 2 starts with the 14th unit. The 13 units are spread over three places in the entry: five
  // from byte 1, six from byte 14 and two from byte 28.
  EXPECT_EQ(Le(entry + 1, 2), u'n');
  EXPECT_EQ(Le(entry + 3, 2), u'o');
  EXPECT_EQ(Le(entry + 5, 2), u'p');
  EXPECT_EQ(Le(entry + 7, 2), 0u) << "the end of the name";
  EXPECT_EQ(Le(entry + 9, 2), 0xFFFFu) << "then filler";
  EXPECT_EQ(Le(entry + 30, 2), 0xFFFFu);
  // Uses the same buffer again, so whatever the second slot left there has to be overwritten, its
  // filler included.
  PutLongEntry(entry, units, 1, false, 0x5A);
  EXPECT_EQ(entry[0], 0x01);
  EXPECT_EQ(Le(entry + 1, 2), u'a');
  EXPECT_EQ(Le(entry + 14, 2), u'f');
  EXPECT_EQ(Le(entry + 28, 2), u'l');
  // The 13th unit fills the slot to its last byte, so there is neither a terminator nor filler
  // here.
  EXPECT_EQ(Le(entry + 30, 2), u'm');
}

}  // namespace
}  // namespace usbwriter
