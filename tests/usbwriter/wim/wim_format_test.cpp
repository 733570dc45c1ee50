// The header, resource header and table entry records against the byte positions of the
// published WIM format, and parse and record as exact inverses.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "test_wim.h"

namespace {

using namespace usbwriter::wim;

// Takes the bytes from the highest index down, so the last byte read lands in the lowest eight
// bits. The bytes 34 12 (hex) with width 2 give 0x12 and then 0x1234. It keeps the expected
// positions independent of the code under test, and widths up to 8 fit the 64-bit result.
std::uint64_t LittleEndian(const std::uint8_t* p, std::size_t width) {
  std::uint64_t value = 0;
  // The test i-- > 0 compares before it decrements, so the unsigned index reaches 0 without
  // wrapping and a width of 0 yields 0.
  for (std::size_t i = width; i-- > 0;) value = (value << 8) | p[i];
  return value;
}

// Nearly every field gets a value of its own, so two fields written in each other's place show up
// as a wrong value.
Header SampleHeader() {
  Header h;
  h.tag = kWimTag;
  h.headerSize = 208;
  h.version = 0x10D00;
  h.flags = 0x00040082;
  h.chunkSize = 32768;
  for (std::size_t i = 0; i < h.guid.size(); ++i) h.guid[i] = static_cast<std::uint8_t>(0xA0 + i);
  h.partNumber = 3;
  h.totalParts = 7;
  h.imageCount = 11;
  // The members run stored size, flags, offset, original size. The stored size must fit seven
  // bytes, because the flags take the eighth.
  h.offsetTable = {0x1122334455667, 0x02, 0x0102030405060708, 0x1112131415161718};
  h.xmlData = {0x2000, 0x02, 0x3000, 0x2001};
  h.bootMetadata = {0x400, 0x06, 0x500, 0x900};
  h.bootIndex = 5;
  h.integrity = {0x77, 0x00, 0x88, 0x99};
  h.unused[0] = 0x42;
  h.unused[59] = 0x43;
  return h;
}

TEST(WimFormat, HeaderFieldsLieWhereTheFormatPutsThem) {
  std::array<std::uint8_t, kHeaderBytes> bytes{};
  RecordHeader(SampleHeader(), bytes);
  EXPECT_EQ(0, std::memcmp(bytes.data(), "MSWIM\0\0\0", 8));
  struct Field {
    std::size_t offset, width;
    std::uint64_t value;
  };
  // Single-byte rows pin the two ends of a range: the GUID runs from byte 24 (0xA0) to byte 39
  // (0xA0 + 15 = 0xAF), and the unused bytes from 148 to 207, the last of the header's 208.
  const Field fields[] = {
      {8, 4, 208},           {12, 4, 0x10D00},     {16, 4, 0x00040082},     {20, 4, 32768},
      {24, 1, 0xA0},         {39, 1, 0xAF},        {40, 2, 3},              {42, 2, 7},
      {44, 4, 11},           {48, 7, 0x1122334455667}, {55, 1, 0x02},       {56, 8, 0x0102030405060708},
      {64, 8, 0x1112131415161718}, {72, 7, 0x2000}, {80, 8, 0x3000},        {88, 8, 0x2001},
      {96, 7, 0x400},        {103, 1, 0x06},       {104, 8, 0x500},         {112, 8, 0x900},
      {120, 4, 5},           {124, 7, 0x77},       {132, 8, 0x88},          {140, 8, 0x99},
      {148, 1, 0x42},        {207, 1, 0x43},
  };
  for (const Field& f : fields)
    EXPECT_EQ(f.value, LittleEndian(bytes.data() + f.offset, f.width)) << "at byte " << f.offset;
}

TEST(WimFormat, HeaderParsesBackToWhatWasRecorded) {
  const Header h = SampleHeader();
  std::array<std::uint8_t, kHeaderBytes> bytes{};
  RecordHeader(h, bytes);
  EXPECT_EQ(h, ParseHeader(bytes));
  // And bytes of any content record back unchanged.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 37 + 11);
  std::array<std::uint8_t, kHeaderBytes> again{};
  // Parsing must neither reject nor normalise anything here: the tag is wrong, unknown flag bits
  // are set and the unused bytes are filled, yet all of them have to come back.
  RecordHeader(ParseHeader(bytes), again);
  EXPECT_EQ(bytes, again);
}

TEST(WimFormat, TableEntryHoldsResourcePartCountAndHash) {
  TableEntry e;
  e.resource = {0x00FEDCBA987654, resource_flag::kCompressed | resource_flag::kMetadata, 0x123456789A, 0xABCDEF};
  e.partNumber = 0x0203;
  e.referenceCount = 0x04050607;
  for (std::size_t i = 0; i < e.hash.size(); ++i) e.hash[i] = static_cast<std::uint8_t>(0xC0 + i);
  std::array<std::uint8_t, kTableEntryBytes> bytes{};
  RecordTableEntry(e, bytes);
  EXPECT_EQ(0x00FEDCBA987654u, LittleEndian(bytes.data(), 7));
  EXPECT_EQ(0x06, bytes[7]);
  EXPECT_EQ(0x123456789Au, LittleEndian(bytes.data() + 8, 8));
  EXPECT_EQ(0xABCDEFu, LittleEndian(bytes.data() + 16, 8));
  EXPECT_EQ(0x0203u, LittleEndian(bytes.data() + 24, 2));
  EXPECT_EQ(0x04050607u, LittleEndian(bytes.data() + 26, 4));
  EXPECT_EQ(0xC0, bytes[30]);
  // The hash has 20 bytes, 30 to 49, so its last one is 0xC0 + 19 = 0xD3 and closes the 50-byte
  // entry.
  EXPECT_EQ(0xD3, bytes[49]);
  EXPECT_EQ(e, ParseTableEntry(bytes));
}

TEST(WimFormat, ResourceHeaderSizeIsSevenBytesBesideItsFlags) {
  std::array<std::uint8_t, kResourceHeaderBytes> bytes{};
  // With all bits set, a flags byte leaking into the size would push it past the seven-byte
  // maximum.
  bytes.fill(0xFF);
  const ResourceHeader r = ParseResourceHeader(bytes);
  EXPECT_EQ(kMaxStoredSize, r.storedSize);
  EXPECT_EQ(0xFF, r.flags);
  EXPECT_EQ(~std::uint64_t{0}, r.offset);
  EXPECT_EQ(~std::uint64_t{0}, r.originalSize);
}

}  // namespace
