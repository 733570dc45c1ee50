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

// A file that cannot be opened gives an empty string and no error, so the tests assert that a
// WIM's bytes are not empty before they use them. Binary mode keeps Windows from changing line
// breaks inside a WIM.
std::string FileBytes(const std::string& name) {
  std::ifstream in(std::string(MEDIFORGE_WIM_FILES) + name, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Reads the file through the reader and counts the bytes it asked for.
struct CountingFile {
  std::string bytes;
  // Only reads that were granted are added, so a test can tell how much of the file was fetched.
  uint64_t bytesRead = 0;
  media::WimReading Read() {
    return media::ReadWimFile(
        [this](uint64_t offset, size_t size, std::string& out) {
          // The offset is checked first, so that the subtraction cannot go below zero; offset +
          // size could wrap around. In a file of 10 bytes, offset 8 with size 3 fails because 3 is
          // more than 2.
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
    // Lines before this heading belong to no image and are passed over. The heading has a colon
    // too, but with no image begun it is dropped below.
    if (line.rfind("Available Images:", 0) == 0) inImages = true;
    const size_t colon = line.find(':');
    if (!inImages || colon == std::string::npos) continue;
    const std::string key = line.substr(0, colon);
    std::string value = line.substr(colon + 1);
    // For a value of spaces alone both searches return npos: the first erase empties the string,
    // and npos + 1 is 0, so the second erases nothing.
    value.erase(0, value.find_first_not_of(' '));
    value.erase(value.find_last_not_of(' ') + 1);
    // Index opens the next block, so the new map must exist before the value is stored; otherwise
    // the number would land in the image before it.
    if (key == "Index") images.emplace_back();
    if (!images.empty()) images.back()[key] = value;
  }
  return images;
}

unsigned ArchOfInfo(const std::string& text) {
  const std::map<std::string, unsigned> codes{{"x86", 0}, {"ARM", 5}, {"x86_64", 9}, {"ARM64", 12}};
  // at() throws for a name that is not in the map, so an unknown architecture fails the test
  // instead of passing as 0, which is x86.
  return codes.at(text);
}

TEST(WimDescription, ImagesOfEveryKindOfFileAreWhatWimlibSays) {
  for (const char* file : {"install.wim", "install.esd", "install.swm"}) {
    SCOPED_TRACE(file);
    CountingFile wim{FileBytes(file)};
    ASSERT_FALSE(wim.bytes.empty());
    const media::WimReading reading = wim.Read();
    ASSERT_EQ(reading.verdict, media::WimVerdict::Read);
    const auto* images = &reading.images;
    const auto info = InfoImages(std::string(file) + ".info");
    ASSERT_EQ(images->size(), 2u);
    ASSERT_EQ(info.size(), 2u);
    for (size_t i = 0; i < info.size(); ++i) {
      // A copy that can be changed, because operator[] on the map inserts an empty string for a
      // field the info does not list. A missing edition is thus expected to be empty.
      auto said = info[i];
      const WimImage& image = (*images)[i];
      EXPECT_EQ(platform::ToUtf8(image.index), said["Index"]);
      EXPECT_EQ(platform::ToUtf8(image.name), said["Name"]);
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
              (std::vector<std::wstring>{L"1", L"Windows 11 Pro f\x00fcr B\x00fcro", L"Professional", L"x64",
                                         L"de-DE", L"10.0.26100.1742", L"0,0 GB"}));
    EXPECT_EQ(media::WimImageRow((*images)[1]).at(3), L"ARM64");
    // Only the header and the description were read, never the file.
    const auto place = media::LocateWimDescription(wim.bytes.substr(0, media::kWimHeaderBytes), wim.bytes.size());
    ASSERT_TRUE(place);
    // The sum is exact: one read of the header and one of the description. Reading either twice,
    // or anything besides them, would break it.
    EXPECT_EQ(wim.bytesRead, media::kWimHeaderBytes + place->size);
  }
}

TEST(WimDescription, BrokenFilesGiveNothing) {
  for (const char* file : {"cut-header.wim", "offset-beyond-end.wim", "size-beyond-end.wim", "not-xml.wim",
                           "too-large.wim", "not-a-wim.wim"}) {
    SCOPED_TRACE(file);
    CountingFile wim{FileBytes(file)};
    ASSERT_FALSE(wim.bytes.empty());
    EXPECT_EQ(wim.Read().verdict, media::WimVerdict::NotReadable);
    if (std::string(file) == "too-large.wim") {
      // The size stands in the header, so the claim is refused before any of the description is
      // read or held in memory.
      EXPECT_EQ(wim.bytesRead, media::kWimHeaderBytes) << "stops at the header";
    }
  }
}

// A header with the description's entry set as given.
std::string Header(uint64_t size, uint8_t flags, uint64_t offset, uint32_t headerSize = 208, uint32_t images = 0,
                   uint16_t part = 1, uint16_t parts = 1) {
  // All numbers are written low byte first, and the bytes not set stay 0, among them the three
  // after MSWIM, which belong to the signature.
  std::string h(media::kWimHeaderBytes, '\0');
  for (int i = 0; i < 2; ++i) h[40 + i] = static_cast<char>(part >> (8 * i));
  for (int i = 0; i < 2; ++i) h[42 + i] = static_cast<char>(parts >> (8 * i));
  for (int i = 0; i < 4; ++i) h[44 + i] = static_cast<char>(images >> (8 * i));
  h.replace(0, 5, "MSWIM");
  for (int i = 0; i < 4; ++i) h[8 + i] = static_cast<char>(headerSize >> (8 * i));
  // The size has only seven bytes, 72 to 78; the eighth holds the flags. A size of 2^56 or more
  // would lose its top byte.
  for (int i = 0; i < 7; ++i) h[72 + i] = static_cast<char>(size >> (8 * i));
  h[79] = static_cast<char>(flags);
  for (int i = 0; i < 8; ++i) h[80 + i] = static_cast<char>(offset >> (8 * i));
  return h;
}

TEST(WimDescription, TheHeaderDecidesWhereTheDescriptionLies) {
  constexpr uint64_t kLimit = media::kMaxWimDescriptionBytes;
  // With 1000 + 100 the description ends exactly at byte 1100, the end of the file, and 101 is one
  // too many. The wrapping offset is 2^64 - 51: adding 100 gives 49, which a plain sum would find
  // well within the file.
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
  // The byte after MSWIM must be 0; five matching letters are not enough.
  notWim[5] = '1';
  EXPECT_FALSE(media::LocateWimDescription(notWim, 1100));
}

// The description is UTF-16 with the low byte first, and FF FE is its byte-order mark. Each
// character becomes two bytes, so the text must stay below U+10000 where wchar_t is wider.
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
  // Here GB means 2^30 bytes: 16106127360 / 2^30 = 15, where the stick page would show 16,1. The
  // missing service pack build is filled with 0, while a version missing altogether, as in the
  // next image, stays empty.
  EXPECT_EQ(media::WimImageRow((*images)[0]),
            (std::vector<std::wstring>{L"3", L"Name", L"", L"x86", L"fr-FR, en-US", L"6.1.7601.0", L"15,0 GB"}));
  EXPECT_EQ((*images)[0].language, L"fr-FR") << "the first, where none is named the default";
  EXPECT_EQ(media::WimImageRow((*images)[1]),
            (std::vector<std::wstring>{L"4", L"N", L"", L"ARM", L"fr-FR", L"", L""}))
      << "the name before the display name";
  // The row lists the LANGUAGE entries, but this field takes DEFAULT, even though en-US is not
  // among those entries here.
  EXPECT_EQ((*images)[1].language, L"en-US");
  EXPECT_EQ(media::WimImageRow((*images)[2]).at(3), L"7") << "an unknown architecture shows its number";
  // The parser accepts an IMAGE without INDEX; ReadWimFile refuses such a file as IndexGaps.
  EXPECT_EQ(media::WimImageRow((*images)[3]), std::vector<std::wstring>(7)) << "an image without anything";

  EXPECT_FALSE(media::ParseWimDescription("<WIM></WIM>")) << "UTF-8, no byte-order mark";
  EXPECT_FALSE(media::ParseWimDescription(Utf16(L"<IMAGES></IMAGES>"))) << "another root";
  EXPECT_FALSE(media::ParseWimDescription(Utf16(L"<WIM><IMAGE></WIM>")));
  // No images at all is still a description, not an error.
  EXPECT_TRUE(media::ParseWimDescription(Utf16(L"<WIM/>")));
  EXPECT_EQ(media::WimImageRow(media::ParseWimDescription(Utf16(L"<WIM><IMAGE><DISPLAYNAME>D</DISPLAYNAME>"
                                                                L"</IMAGE></WIM>"))->at(0))
                .at(1),
            L"D")
      << "the display name where the name is missing";
}

// A file made of a header and the description right behind it.
std::string WimFile(const std::wstring& description, uint32_t images, uint16_t part = 1, uint16_t parts = 1) {
  const std::string text = Utf16(description);
  // The size counts bytes, byte-order mark included, and the offset equals the header's length, so
  // the file ends where the description does.
  return Header(text.size(), 0, media::kWimHeaderBytes, media::kWimHeaderBytes, images, part, parts) + text;
}

std::wstring Images(size_t count, size_t firstIndex = 1) {
  std::wstring text = L"<WIM>";
  for (size_t i = 0; i < count; ++i) text += L"<IMAGE INDEX=\"" + std::to_wstring(firstIndex + i) + L"\"/>";
  return text + L"</WIM>";
}

// "<WIM>" with the element the given times.
std::wstring Elements(const std::wstring& element, size_t count) {
  std::wstring text = L"<WIM>";
  text.reserve(count * element.size() + 11);
  for (size_t i = 0; i < count; ++i) text += element;
  return text + L"</WIM>";
}

TEST(WimDescription, DescriptionsThatDisagreeWithTheHeaderOrWithThemselvesAreRefused) {
  using media::WimVerdict;
  std::wstring manyAttributes = L"<WIM><IMAGE INDEX=\"1\"";
  // Each attribute needs a name of its own, since XML forbids repeating one in an element; the
  // text would then be malformed and not merely too large.
  for (int i = 0; i < 70000; ++i) manyAttributes += L" a" + std::to_wstring(i) + L"=\"\"";
  manyAttributes += L"/></WIM>";
  // Some files break two rules and show which one wins: 257 images against 2 in the header are too
  // many, not a differing count, and a million against 1 are too large. An empty text means that
  // the wording is not checked.
  const struct {
    const char* what;
    std::string file;
    WimVerdict verdict;
    std::wstring text;
  } cases[] = {
      {"two images as the header says", WimFile(Images(2), 2), WimVerdict::Read, L""},
      {"indexes in another order", WimFile(L"<WIM><IMAGE INDEX=\"2\"/><IMAGE INDEX=\"1\"/></WIM>", 2),
       WimVerdict::Read, L""},
      {"the header says three", WimFile(Images(2), 3), WimVerdict::CountDiffers,
       L"Die Datei F wird nicht gelesen: Ihr Kopf nennt 3 Abbilder, ihre Beschreibung 2."},
      {"the header says more than 256", WimFile(Images(2), 257), WimVerdict::TooManyImages,
       L"Die Datei F wird nicht gelesen: Sie nennt mehr als 256 Abbilder."},
      {"257 images described", WimFile(Images(257), 2), WimVerdict::TooManyImages, L""},
      {"a gap", WimFile(L"<WIM><IMAGE INDEX=\"1\"/><IMAGE INDEX=\"3\"/></WIM>", 2), WimVerdict::IndexGaps,
       L"Die Datei F wird nicht gelesen: Die Nummern (INDEX) ihrer Abbilder sind nicht 1 bis 2 ohne Lücken."},
      {"an index twice", WimFile(L"<WIM><IMAGE INDEX=\"1\"/><IMAGE INDEX=\"1\"/></WIM>", 2), WimVerdict::IndexGaps,
       L""},
      {"starting at 0", WimFile(Images(2, 0), 2), WimVerdict::IndexGaps, L""},
      {"no index", WimFile(L"<WIM><IMAGE/></WIM>", 1), WimVerdict::IndexGaps, L""},
      {"an index that is no number", WimFile(L"<WIM><IMAGE INDEX=\"+1\"/></WIM>", 1), WimVerdict::IndexGaps, L""},
      {"second part of a split set", WimFile(Images(2), 2, 2, 3), WimVerdict::LaterPart,
       L"Die Datei F ist Teil 2 von 3 eines geteilten Abbilds. Die Editionen stehen nur im ersten Teil (install.swm)."},
      {"a million images", WimFile(Elements(L"<IMAGE/>", 1000000), 1), WimVerdict::TooLarge,
       L"Die Datei F wird nicht gelesen: Ihre Beschreibung der Abbilder hat mehr als 65536 Elemente und Attribute."},
      {"70,000 attributes on one element", WimFile(manyAttributes, 1), WimVerdict::TooLarge, L""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CountingFile wim{c.file};
    const media::WimReading reading = wim.Read();
    EXPECT_EQ(reading.verdict, c.verdict);
    // A refused file hands over no images, not even those that were read well.
    EXPECT_EQ(reading.images.empty(), c.verdict != WimVerdict::Read);
    if (!c.text.empty()) {
      EXPECT_EQ(media::WimRefusalText(L"F", reading), c.text);
    }
  }
  // The later parts of a split set made by wimlib.
  CountingFile second{FileBytes("install2.swm")};
  ASSERT_FALSE(second.bytes.empty());
  const media::WimReading reading = second.Read();
  EXPECT_EQ(reading.verdict, WimVerdict::LaterPart);
  EXPECT_EQ(reading.header.part, 2u);
  EXPECT_EQ(second.bytesRead, media::kWimHeaderBytes) << "its description is not read";
}

}  // namespace
