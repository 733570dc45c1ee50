/*
 * Runs the boot catalog check on real ISO images held in memory and on copies of them with single
 * fields changed. A reader callback hands out byte ranges of the image, CheckBootCatalog gathers
 * its findings through it, and the report lines are then made from the result alone. The first
 * tests cover which entries exist and how damage to the descriptors or the catalog is met. The
 * last one covers entries that exist but point to a wrong place, with the expected German lines
 * built by small helpers from the image's own numbers.
 */
#include "media/boot_catalog.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {

// The images made at build time by tests/iso/make_images.sh.
std::string Image(const char* name) {
  // The name is appended directly, so the macro must end in a path separator. Binary mode keeps
  // every byte and offset as stored. If the file cannot be opened, the test is marked as failed
  // and goes on with an empty string.
  std::ifstream file(std::string(MEDIFORGE_ISO_IMAGES) + name, std::ios::binary);
  EXPECT_TRUE(file.good()) << name;
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The reader keeps a reference to the image, not a copy, so the string must outlive it; never pass
// a temporary. Refused reads are counted too.
media::ImageReader ReaderOf(const std::string& image, int* reads = nullptr) {
  return [&image, reads](std::uint64_t offset, std::size_t size, std::string& out) {
    if (reads) ++*reads;
    // Subtracting after the first comparison cannot wrap, whereas offset + size could. A read is
    // all or nothing: with 4096 bytes, offset 3000 and size 2048, only 1096 are left, so it fails.
    if (offset > image.size() || image.size() - offset < size) return false;
    out = image.substr(static_cast<std::size_t>(offset), size);
    return true;
  };
}

TEST(BootCatalogTest, ImagesMadeByXorrisoAreReadAsTheyWereMade) {
  const struct {
    const char* image;
    bool catalog, bios, uefi;
    std::vector<std::wstring> lines;
  } cases[] = {
      {"bios-uefi.iso", true, true, true, {L"Prüfung: Windows.iso startet mit BIOS und UEFI."}},
      {"bios.iso", true, true, false, {L"Prüfung: Kein Boot-Eintrag für UEFI."}},
      {"uefi.iso", true, false, true, {L"Prüfung: Kein Boot-Eintrag für BIOS."}},
      {"plain.iso", false, false, false, {L"Prüfung: Kein Boot-Katalog."}},
      {"cut.iso", false, false, false, {L"Prüfung: Kein Boot-Katalog."}},  // the catalog lies beyond its end
  };
  for (const auto& c : cases) {
    const std::string image = Image(c.image);
    int reads = 0;
    const media::BootCheck check = media::CheckBootCatalog(ReaderOf(image, &reads), image.size());
    EXPECT_EQ(check.catalog, c.catalog) << c.image;
    EXPECT_EQ(check.bios, c.bios) << c.image;
    EXPECT_EQ(check.uefi, c.uefi) << c.image;
    // Here every entry that exists also points to a sound place, so the two flags alone decide the
    // answer. The last test has images where they do not.
    EXPECT_EQ(media::StartsWithBiosAndUefi(check), c.bios && c.uefi) << c.image;
    EXPECT_EQ(media::BootCheckLines(check), c.lines) << c.image;
    EXPECT_LE(reads, 5) << c.image << ": the descriptors up to the boot record, the catalog, the UEFI boot sector";
  }
}

TEST(BootCatalogTest, DamagedImagesAreRefusedCleanly) {
  const std::string good = Image("bios-uefi.iso");
  // The boot record is the second descriptor, in sector 17, which is byte 34816.
  const std::size_t record = 17 * 2048;
  // The catalog's sector number is little-endian. Only its two low bytes are read here, which is
  // enough below sector 65536: bytes 21 00 mean sector 33, byte 67584. The casts keep bytes from
  // 80 up from turning negative.
  const std::size_t catalog = 2048 * static_cast<std::size_t>(static_cast<unsigned char>(good[record + 0x47]) |
                                                              static_cast<unsigned char>(good[record + 0x48]) << 8);
  auto changed = [&good](std::size_t at, char value) {
    std::string image = good;
    image[at] = value;
    return image;
  };
  // Each changed row alters one byte of a good image, so the rest cannot be the cause of a
  // refusal. The row at 0x4A sets the highest byte of the catalog's sector number; the resulting
  // byte offset no longer fits in 32 bits.
  const struct {
    const char* what;
    std::string image;
  } cases[] = {
      {"empty file", ""},
      {"shorter than the descriptors", good.substr(0, 17 * 2048 + 100)},
      {"not an ISO 9660 image", changed(16 * 2048 + 1, 'X')},
      {"boot record without its name", changed(record + 7, 'X')},
      {"catalog sector far beyond the end", changed(record + 0x4A, '\x7F')},
      {"validation entry with a broken checksum", changed(catalog + 4, '\x01')},
      {"validation entry without its key bytes", changed(catalog + 30, '\x00')},
  };
  for (const auto& c : cases) {
    const media::BootCheck check = media::CheckBootCatalog(ReaderOf(c.image), c.image.size());
    EXPECT_FALSE(check.catalog) << c.what;
    EXPECT_FALSE(check.bios || check.uefi) << c.what;
  }
  // A catalog whose BIOS entry is no longer bootable keeps its UEFI entry.
  const std::string withoutBios = changed(catalog + 32, '\x00');
  // The checksum covers only the 32 bytes of the validation entry, so clearing the first byte of
  // the next entry leaves the catalog valid.
  const media::BootCheck noBios = media::CheckBootCatalog(ReaderOf(withoutBios), withoutBios.size());
  EXPECT_TRUE(noBios.catalog);
  EXPECT_FALSE(noBios.bios);
  EXPECT_TRUE(noBios.uefi);
}

// Goes from the highest byte down: 10 01 00 00 gives 0x110, which is 272. The cast stops bytes
// from 80 up from spreading their sign into the value.
unsigned Le32At(const std::string& bytes, std::size_t at) {
  unsigned value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  return value;
}

// Works on its own copy, so the good image stays as it was and calls can be nested to change
// several fields. Bytes of the value beyond count are dropped.
std::string WithLe(std::string bytes, std::size_t at, unsigned value, int count) {
  for (int i = 0; i < count; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i) & 0xFF);
  return bytes;
}

// xorriso's catalog: validation entry, BIOS default entry, section header, UEFI entry.
std::size_t CatalogOf(const std::string& image) { return 2048 * std::size_t{Le32At(image, 17 * 2048 + 0x47)}; }
std::size_t BiosEntry(const std::string& image) { return CatalogOf(image) + 32; }
// Entries are 32 bytes long, so the fourth one starts at 96. In both kinds of entry the load size
// is at offset 6, in units of 512 bytes, and the first sector at offset 8.
std::size_t UefiEntry(const std::string& image) { return CatalogOf(image) + 96; }

std::wstring Fault(const wchar_t* platform, unsigned long long sector, unsigned long long bytes, const std::wstring& end) {
  return L"Prüfung: Der Boot-Eintrag für " + std::wstring(platform) + L" zeigt auf Sektor " + std::to_wstring(sector) +
         L" (" + std::to_wstring(bytes) + L" Byte)" + end;
}
// The division counts whole sectors only; a partial one at the end is left out.
std::wstring Beyond(std::size_t imageBytes) {
  return L", hinter das Ende der Datei (" + std::to_wstring(imageBytes / 2048) + L" Sektoren).";
}
const std::wstring kNoBootSector = L", doch dort beginnt kein Bootsektor (55 AA).";

TEST(BootCatalogTest, EveryEntryMustPointInsideTheImageAndUefisAtABootSector) {
  const std::string good = Image("bios-uefi.iso");
  const std::string cut = Image("cut-after-catalog.iso");
  const std::string noBootSector = Image("uefi-no-boot-sector.iso");
  // The offsets of the UEFI entry hold only for this catalog layout, so the test stops here if the
  // image was made differently.
  ASSERT_EQ(static_cast<unsigned char>(good[CatalogOf(good) + 64 + 1]), 0xEFu) << "the second section is UEFI's";
  const unsigned biosSector = Le32At(good, BiosEntry(good) + 8), uefiSector = Le32At(good, UefiEntry(good) + 8);
  const unsigned lastSector = static_cast<unsigned>(good.size() / 2048 - 1);
  // The BIOS entry loads nothing of its own size (0): one sector counts.
  const std::string biosOnLastSector = WithLe(WithLe(good, BiosEntry(good) + 6, 0, 2), BiosEntry(good) + 8, lastSector, 4);
  const std::string biosPastLastSector =
      WithLe(WithLe(good, BiosEntry(good) + 6, 0, 2), BiosEntry(good) + 8, lastSector + 1, 4);
  // An entry is judged by its whole length, not just its start. The UEFI entry moved to the last
  // sector begins inside the image, but its 65536 bytes take 32 sectors. A BIOS load size of
  // 0xFFFF stands for 33553920 bytes.
  const struct {
    const char* what;
    std::string image;
    std::vector<std::wstring> lines;
  } cases[] = {
      {"cut off right after its catalog", cut,
       {Fault(L"BIOS", biosSector, 2048, Beyond(cut.size())), Fault(L"UEFI", uefiSector, 65536, Beyond(cut.size()))}},
      {"BIOS entry far beyond the end", WithLe(good, BiosEntry(good) + 8, 0x7FFFFFFF, 4),
       {Fault(L"BIOS", 0x7FFFFFFF, 2048, Beyond(good.size()))}},
      {"BIOS load size reaching past the end", WithLe(good, BiosEntry(good) + 6, 0xFFFF, 2),
       {Fault(L"BIOS", biosSector, 0xFFFF * 512ull, Beyond(good.size()))}},
      {"BIOS entry on the last sector, no load size", biosOnLastSector,
       {L"Prüfung: Windows.iso startet mit BIOS und UEFI."}},
      {"BIOS entry one sector past the last, no load size", biosPastLastSector,
       {Fault(L"BIOS", lastSector + 1ull, 2048, Beyond(good.size()))}},
      {"UEFI entry beyond the end", WithLe(good, UefiEntry(good) + 8, lastSector, 4),
       {Fault(L"UEFI", lastSector, 65536, Beyond(good.size()))}},
      {"UEFI image without a boot sector", noBootSector,
       {Fault(L"UEFI", Le32At(noBootSector, UefiEntry(noBootSector) + 8), 65536, kNoBootSector)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const media::BootCheck check = media::CheckBootCatalog(ReaderOf(c.image), c.image.size());
    // The flags tell only that an entry exists, so they stay true even where it points nowhere
    // useful.
    EXPECT_TRUE(check.catalog && check.bios && check.uefi) << "the entries are there";
    // The expected verdict is taken from the expected text, so a sound row must use this exact
    // sentence.
    const bool sound = c.lines.front() == L"Prüfung: Windows.iso startet mit BIOS und UEFI.";
    EXPECT_EQ(media::StartsWithBiosAndUefi(check), sound);
    EXPECT_EQ(media::BootCheckLines(check), c.lines);
  }
}

}  // namespace
