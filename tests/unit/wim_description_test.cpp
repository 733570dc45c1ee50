// The editions reader against WIM files of an independent writer (wimlib-imagex, made at
// build time by tests/wim/make_wims.sh) and against what `wimlib-imagex info` says of them.
#include "media/wim_description.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "platform/utf8.h"

namespace {

using media::WimImage;

std::string FileBytes(const std::string& name) {
  std::ifstream in(std::string(MEDIFORGE_WIM_FILES) + name, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Reads the file through the reader and counts the bytes it asked for.
struct CountingFile {
  std::string bytes;
  uint64_t bytesRead = 0;
  std::optional<std::vector<WimImage>> Read() {
    return media::ReadWimImages(
        [this](uint64_t offset, size_t size, std::string& out) {
          if (offset > bytes.size() || size > bytes.size() - offset) return false;
          bytesRead += size;
          out = bytes.substr(offset, size);
          return true;
        },
        bytes.size());
  }
};

// One "Index:" block of `wimlib-imagex info` per image: field name to value.
std::vector<std::map<std::string, std::string>> InfoImages(const std::string& infoFile) {
  std::vector<std::map<std::string, std::string>> images;
  std::istringstream in(FileBytes(infoFile));
  std::string line;
  bool inImages = false;
  while (std::getline(in, line)) {
    if (line.rfind("Available Images:", 0) == 0) inImages = true;
    const size_t colon = line.find(':');
    if (!inImages || colon == std::string::npos) continue;
    const std::string key = line.substr(0, colon);
    std::string value = line.substr(colon + 1);
    value.erase(0, value.find_first_not_of(' '));
    value.erase(value.find_last_not_of(' ') + 1);
    if (key == "Index") images.emplace_back();
    if (!images.empty()) images.back()[key] = value;
  }
  return images;
}

unsigned ArchOfInfo(const std::string& text) {
  const std::map<std::string, unsigned> codes{{"x86", 0}, {"ARM", 5}, {"x86_64", 9}, {"ARM64", 12}};
  return codes.at(text);
}

TEST(WimDescription, ImagesOfEveryKindOfFileAreWhatWimlibSays) {
  for (const char* file : {"install.wim", "install.esd", "install.swm"}) {
    SCOPED_TRACE(file);
    CountingFile wim{FileBytes(file)};
    ASSERT_FALSE(wim.bytes.empty());
    const auto images = wim.Read();
    ASSERT_TRUE(images);
    const auto info = InfoImages(std::string(file) + ".info");
    ASSERT_EQ(images->size(), 2u);
    ASSERT_EQ(info.size(), 2u);
    for (size_t i = 0; i < info.size(); ++i) {
      auto said = info[i];
      const WimImage& image = (*images)[i];
      EXPECT_EQ(platform::ToUtf8(image.index), said["Index"]);
      EXPECT_EQ(platform::ToUtf8(image.name), said.count("Display Name") ? said["Display Name"] : said["Name"]);
      EXPECT_EQ(platform::ToUtf8(image.edition), said["Edition ID"]);
      ASSERT_TRUE(image.arch);
      EXPECT_EQ(*image.arch, ArchOfInfo(said["Architecture"]));
      EXPECT_EQ(platform::ToUtf8(image.language), said["Default Language"]);
      EXPECT_EQ(platform::ToUtf8(image.build), said["Major Version"] + "." + said["Minor Version"] + "." +
                                                   said["Build"] + "." + said["Service Pack Build"]);
      ASSERT_TRUE(image.totalBytes);
      EXPECT_EQ(std::to_string(*image.totalBytes), said["Total Bytes"]);
    }
    // The rows as the list shows them, umlauts and all.
    EXPECT_EQ(media::WimImageRow((*images)[0]),
              (std::vector<std::wstring>{L"1", L"Windows 11 Pro (Gr\x00f6\x00df" L"e & Art)", L"Professional", L"x64",
                                         L"de-DE", L"10.0.26100.1742", L"0,0 GB"}));
    EXPECT_EQ(media::WimImageRow((*images)[1]).at(3), L"ARM64");
    // Only the header and the description were read, never the file.
    const auto place = media::LocateWimDescription(wim.bytes.substr(0, media::kWimHeaderBytes), wim.bytes.size());
    ASSERT_TRUE(place);
    EXPECT_EQ(wim.bytesRead, media::kWimHeaderBytes + place->size);
  }
}

TEST(WimDescription, BrokenFilesGiveNothing) {
  for (const char* file : {"cut-header.wim", "offset-beyond-end.wim", "size-beyond-end.wim", "not-xml.wim",
                           "too-large.wim", "not-a-wim.wim"}) {
    SCOPED_TRACE(file);
    CountingFile wim{FileBytes(file)};
    ASSERT_FALSE(wim.bytes.empty());
    EXPECT_FALSE(wim.Read());
    if (std::string(file) == "too-large.wim") {
      EXPECT_EQ(wim.bytesRead, media::kWimHeaderBytes) << "stops at the header";
    }
  }
}

// A header with the description's entry set as given.
std::string Header(uint64_t size, uint8_t flags, uint64_t offset, uint32_t headerSize = 208) {
  std::string h(media::kWimHeaderBytes, '\0');
  h.replace(0, 5, "MSWIM");
  for (int i = 0; i < 4; ++i) h[8 + i] = static_cast<char>(headerSize >> (8 * i));
  for (int i = 0; i < 7; ++i) h[72 + i] = static_cast<char>(size >> (8 * i));
  h[79] = static_cast<char>(flags);
  for (int i = 0; i < 8; ++i) h[80 + i] = static_cast<char>(offset >> (8 * i));
  return h;
}

TEST(WimDescription, TheHeaderDecidesWhereTheDescriptionLies) {
  constexpr uint64_t kLimit = media::kMaxWimDescriptionBytes;
  const struct {
    const char* what;
    std::string header;
    uint64_t fileSize;
    bool readable;
  } cases[] = {
      {"plain", Header(100, 0, 1000), 1100, true},
      {"metadata flag", Header(100, 2, 1000), 1100, true},
      {"compressed", Header(100, 4, 1000), 1100, false},
      {"empty", Header(0, 0, 1000), 1100, false},
      {"one byte past the end", Header(101, 0, 1000), 1100, false},
      {"inside the header", Header(100, 0, 100), 1100, false},
      {"exactly the limit", Header(kLimit, 0, 208), 208 + kLimit, true},
      {"one byte over the limit", Header(kLimit + 1, 0, 208), 209 + kLimit, false},
      {"offset that wraps around", Header(100, 0, ~0ull - 50), 1100, false},
      {"another header size", Header(100, 0, 1000, 200), 1100, false},
      {"short header", Header(100, 0, 1000).substr(0, 100), 1100, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(media::LocateWimDescription(c.header, c.fileSize).has_value(), c.readable);
  }
  std::string notWim = Header(100, 0, 1000);
  notWim[5] = '1';
  EXPECT_FALSE(media::LocateWimDescription(notWim, 1100));
}

std::string Utf16(const std::wstring& text) {
  std::string bytes = "\xFF\xFE";
  for (wchar_t c : text) {
    bytes.push_back(static_cast<char>(c & 0xFF));
    bytes.push_back(static_cast<char>(c >> 8));
  }
  return bytes;
}

TEST(WimDescription, DescriptionFieldsAndTheirFallbacks) {
  const auto images = media::ParseWimDescription(
      Utf16(L"<WIM><TOTALBYTES>1</TOTALBYTES>"
            L"<IMAGE INDEX=\"3\"><NAME>Name</NAME><TOTALBYTES>16106127360</TOTALBYTES><WINDOWS><ARCH>0</ARCH>"
            L"<LANGUAGES><LANGUAGE>fr-FR</LANGUAGE><LANGUAGE>en-US</LANGUAGE></LANGUAGES>"
            L"<VERSION><MAJOR>6</MAJOR><MINOR>1</MINOR><BUILD>7601</BUILD></VERSION></WINDOWS></IMAGE>"
            L"<IMAGE INDEX=\"4\"><NAME>N</NAME><DISPLAYNAME>Anzeige</DISPLAYNAME><WINDOWS><ARCH>5</ARCH>"
            L"<LANGUAGES><LANGUAGE>fr-FR</LANGUAGE><DEFAULT>en-US</DEFAULT></LANGUAGES></WINDOWS></IMAGE>"
            L"<IMAGE INDEX=\"5\"><WINDOWS><ARCH>7</ARCH></WINDOWS></IMAGE><IMAGE/></WIM>"));
  ASSERT_TRUE(images);
  ASSERT_EQ(images->size(), 4u);
  EXPECT_EQ(media::WimImageRow((*images)[0]),
            (std::vector<std::wstring>{L"3", L"Name", L"", L"x86", L"fr-FR", L"6.1.7601.0", L"15,0 GB"}));
  EXPECT_EQ(media::WimImageRow((*images)[1]),
            (std::vector<std::wstring>{L"4", L"Anzeige", L"", L"ARM", L"en-US", L"", L""}));
  EXPECT_EQ(media::WimImageRow((*images)[2]).at(3), L"7") << "an unknown architecture shows its number";
  EXPECT_EQ(media::WimImageRow((*images)[3]), std::vector<std::wstring>(7)) << "an image without anything";

  EXPECT_FALSE(media::ParseWimDescription("<WIM></WIM>")) << "UTF-8, no byte-order mark";
  EXPECT_FALSE(media::ParseWimDescription(Utf16(L"<IMAGES></IMAGES>"))) << "another root";
  EXPECT_FALSE(media::ParseWimDescription(Utf16(L"<WIM><IMAGE></WIM>")));
  EXPECT_TRUE(media::ParseWimDescription(Utf16(L"<WIM/>")));
}

}  // namespace
