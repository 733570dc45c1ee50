#include "media/boot_catalog.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {

// The images made at build time by tests/iso/make_images.sh.
std::string Image(const char* name) {
  std::ifstream file(std::string(MEDIFORGE_ISO_IMAGES) + name, std::ios::binary);
  EXPECT_TRUE(file.good()) << name;
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

media::ImageReader ReaderOf(const std::string& image, int* reads = nullptr) {
  return [&image, reads](std::uint64_t offset, std::size_t size, std::string& out) {
    if (reads) ++*reads;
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
    const media::BootCheck check = media::CheckBootCatalog(ReaderOf(image, &reads));
    EXPECT_EQ(check.catalog, c.catalog) << c.image;
    EXPECT_EQ(check.bios, c.bios) << c.image;
    EXPECT_EQ(check.uefi, c.uefi) << c.image;
    EXPECT_EQ(media::StartsWithBiosAndUefi(check), c.bios && c.uefi) << c.image;
    EXPECT_EQ(media::BootCheckLines(check), c.lines) << c.image;
    EXPECT_LE(reads, 4) << c.image << ": only the descriptors up to the boot record and the catalog";
  }
}

TEST(BootCatalogTest, DamagedImagesAreRefusedCleanly) {
  const std::string good = Image("bios-uefi.iso");
  const std::size_t record = 17 * 2048;
  const std::size_t catalog = 2048 * static_cast<std::size_t>(static_cast<unsigned char>(good[record + 0x47]) |
                                                              static_cast<unsigned char>(good[record + 0x48]) << 8);
  auto changed = [&good](std::size_t at, char value) {
    std::string image = good;
    image[at] = value;
    return image;
  };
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
    const media::BootCheck check = media::CheckBootCatalog(ReaderOf(c.image));
    EXPECT_FALSE(check.catalog) << c.what;
    EXPECT_FALSE(check.bios || check.uefi) << c.what;
  }
  // A catalog whose BIOS entry is no longer bootable keeps its UEFI entry.
  const media::BootCheck noBios = media::CheckBootCatalog(ReaderOf(changed(catalog + 32, '\x00')));
  EXPECT_TRUE(noBios.catalog);
  EXPECT_FALSE(noBios.bios);
  EXPECT_TRUE(noBios.uefi);
}

}  // namespace
