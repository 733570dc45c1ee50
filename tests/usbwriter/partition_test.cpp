// The partition tables: CRC32, MBR, GPT with its backup, and where the partition lies.
#include <gtest/gtest.h>

#include <cstring>

#include "usbwriter/partition.h"

namespace usbwriter {
namespace {

// Reads an unsigned little-endian number of up to 8 bytes, highest byte first, so the result does
// not depend on the host's byte order: 78 56 34 12 gives 0x12345678.
std::uint64_t Le(const std::uint8_t* p, int width) {
  std::uint64_t value = 0;
  for (int i = width - 1; i >= 0; --i) value = value << 8 | p[i];
  return value;
}

// The bytes run 1, 8, 15 and so on, and repeat only after 256, so boot code copied to a shifted
// place does not compare equal.
const std::array<std::uint8_t, 440> kCode = [] {
  std::array<std::uint8_t, 440> code{};
  for (std::size_t i = 0; i < code.size(); ++i) code[i] = static_cast<std::uint8_t>(i * 7 + 1);
  return code;
}();

TEST(Partition, Crc32IsTheOneOfGpt) {
  const char* text = "123456789";
  EXPECT_EQ(Crc32(reinterpret_cast<const std::uint8_t*>(text), 9), 0xCBF43926u);
  EXPECT_EQ(Crc32(nullptr, 0), 0u);
  // In pieces, the same.
  const std::uint32_t first = Crc32(reinterpret_cast<const std::uint8_t*>(text), 4);
  // The third argument is a finished result of Crc32, so a caller can chain pieces without knowing
  // the inner state of the sum.
  EXPECT_EQ(Crc32(reinterpret_cast<const std::uint8_t*>(text) + 4, 5, first), 0xCBF43926u);
}

TEST(Partition, MbrPartitionRunsFromOneMiBToTheEndAtMost2TiB) {
  PartitionPlace place = PlacePartition(Scheme::Mbr, 1953125);  // 1 GB
  EXPECT_EQ(place.first, 2048u);
  EXPECT_EQ(place.sectors, 1953125u - 2048);
  place = PlacePartition(Scheme::Mbr, 0x100000000ull);  // 2 TiB
  // The end is capped at 2^32 sectors because the table entry stores start and length in 32 bits
  // each.
  EXPECT_EQ(place.first + place.sectors, 0x100000000ull);
  place = PlacePartition(Scheme::Mbr, 0x200000000ull);  // 4 TiB: the rest stays unused
  EXPECT_EQ(place.first + place.sectors, 0x100000000ull);
  // The gap before the partition uses up all 2048 sectors; the length must come to 0 and not wrap
  // below it.
  EXPECT_EQ(PlacePartition(Scheme::Mbr, 2048).sectors, 0u);
}

TEST(Partition, GptPartitionEndsOnAWholeMiBBeforeTheBackup) {
  const std::uint64_t disk = 1953125;
  // The backup needs the last 33 sectors, so the partition must end by 1,953,092. The last whole
  // MiB before that is 953 * 2048 = 1,951,744; one more would reach 1,953,792.
  const PartitionPlace place = PlacePartition(Scheme::Gpt, disk);
  EXPECT_EQ(place.first, 2048u);
  EXPECT_EQ((place.first + place.sectors) % 2048, 0u);
  EXPECT_LE(place.first + place.sectors, disk - 33);
  EXPECT_GT(place.first + place.sectors + 2048, disk - 33);
}

TEST(Partition, MasterBootRecordHasCodeSignatureAndOneActiveFat32Entry) {
  const PartitionPlace place{2048, 1000000};
  const auto mbr = MasterBootRecord(kCode, 0x12345678, place);
  EXPECT_TRUE(std::equal(kCode.begin(), kCode.end(), mbr.begin()));
  EXPECT_EQ(Le(&mbr[440], 4), 0x12345678u);
  EXPECT_EQ(Le(&mbr[444], 2), 0u);
  EXPECT_EQ(mbr[446], 0x80);
  EXPECT_EQ(mbr[450], 0x0C);
  EXPECT_EQ(Le(&mbr[454], 4), 2048u);
  EXPECT_EQ(Le(&mbr[458], 4), 1000000u);
  // CHS of sector 2048 with 255 heads and 63 sectors: cylinder 0, head 32, sector 33.
  EXPECT_EQ(mbr[447], 32);
  // 2048 = 32 * 63 + 32, so 32 full heads are passed and 32 sectors remain; CHS counts sectors
  // from 1, which makes it 33.
  EXPECT_EQ(mbr[448], 33);
  EXPECT_EQ(mbr[449], 0);
  for (int i = 462; i < 510; ++i) EXPECT_EQ(mbr[i], 0) << "no other entry, at " << i;
  EXPECT_EQ(mbr[510], 0x55);
  EXPECT_EQ(mbr[511], 0xAA);
  // Beyond 1024 cylinders the end is FE FF FF.
  const auto large = MasterBootRecord(kCode, 1, PartitionPlace{2048, 100000000});
  // 1024 * 255 * 63 = 16,450,560 sectors is all CHS can address, and this partition ends near 100
  // million.
  EXPECT_EQ(large[451], 0xFE);
  EXPECT_EQ(large[452], 0xFF);
  EXPECT_EQ(large[453], 0xFF);
}

TEST(Partition, RandomGuidsAreVersion4) {
  std::array<std::uint8_t, 16> random;
  // With all bits set, the version and variant bits pass only if RandomGuid clears some of them.
  // The version sits in byte 7 because the third GUID field is stored low byte first.
  random.fill(0xFF);
  const Guid guid = RandomGuid(random);
  EXPECT_EQ(guid[7] >> 4, 4);
  EXPECT_EQ(guid[8] >> 6, 2);
}

TEST(Partition, GptHeadersEntriesAndBackupAgree) {
  const std::uint64_t disk = 4000000;
  const PartitionPlace place = PlacePartition(Scheme::Gpt, disk);
  TableIdentity identity;
  identity.diskGuid.fill(0x11);
  identity.partitionGuid.fill(0x22);
  const std::vector<std::uint8_t> primary = GptPrimary(kCode, disk, place, identity);
  const std::vector<std::uint8_t> backup = GptBackup(disk, place, identity);
  // 128 entries of 128 bytes fill 32 sectors. The primary adds the MBR and the header to them, the
  // backup only the header.
  ASSERT_EQ(primary.size(), 34u * 512);
  ASSERT_EQ(backup.size(), 33u * 512);
  // The protective MBR.
  EXPECT_EQ(primary[446], 0x00);
  EXPECT_EQ(primary[450], 0xEE);
  EXPECT_EQ(Le(&primary[454], 4), 1u);
  EXPECT_EQ(Le(&primary[458], 4), disk - 1);
  EXPECT_EQ(Le(&primary[440], 4), 0u);
  EXPECT_EQ(primary[510], 0x55);
  // Checks one header against the entries it describes. The two copies differ in their own place,
  // the other's place and the start of their entries, so those are parameters.
  auto checkHeader = [&](const std::uint8_t* h, std::uint64_t self, std::uint64_t other, std::uint64_t entriesAt,
                         const std::uint8_t* entries) {
    EXPECT_EQ(std::memcmp(h, "EFI PART", 8), 0);
    EXPECT_EQ(Le(h + 8, 4), 0x00010000u);
    EXPECT_EQ(Le(h + 12, 4), 92u);
    std::uint8_t copy[92];
    std::memcpy(copy, h, 92);
    // The header's CRC covers its own field as zero, so it is computed over a copy with bytes 16
    // to 19 cleared.
    std::memset(copy + 16, 0, 4);
    EXPECT_EQ(Le(h + 16, 4), Crc32(copy, 92));
    EXPECT_EQ(Le(h + 24, 8), self);
    EXPECT_EQ(Le(h + 32, 8), other);
    EXPECT_EQ(Le(h + 40, 8), 34u);
    EXPECT_EQ(Le(h + 48, 8), disk - 34);
    EXPECT_EQ(h[56], 0x11);
    EXPECT_EQ(Le(h + 72, 8), entriesAt);
    EXPECT_EQ(Le(h + 80, 4), 128u);
    EXPECT_EQ(Le(h + 84, 4), 128u);
    EXPECT_EQ(Le(h + 88, 4), Crc32(entries, 128 * 128));
    for (int i = 92; i < 512; ++i) ASSERT_EQ(h[i], 0);
  };
  checkHeader(&primary[512], 1, disk - 1, 2, &primary[1024]);
  // The backup is stored the other way round: entries from disk - 33, header in the very last
  // sector, hence 32 sectors into the buffer.
  checkHeader(&backup[32 * 512], disk - 1, 1, disk - 33, &backup[0]);
  EXPECT_TRUE(std::equal(primary.begin() + 1024, primary.end(), backup.begin())) << "the same entries";
  const std::uint8_t* entry = &primary[1024];
  EXPECT_TRUE(std::equal(kBasicDataType.begin(), kBasicDataType.end(), entry));
  EXPECT_EQ(entry[16], 0x22);
  EXPECT_EQ(Le(entry + 32, 8), place.first);
  // GPT stores the last sector itself, not the one after it.
  EXPECT_EQ(Le(entry + 40, 8), place.first + place.sectors - 1);
  EXPECT_EQ(entry[56], 'B');
  // EBD0A0A2-B9E5-4433-87C0-68B6B72699C7 as stored.
  EXPECT_EQ(kBasicDataType[0], 0xA2);
  EXPECT_EQ(kBasicDataType[3], 0xEB);
  // The first three GUID fields are stored low byte first, the last eight bytes in written order,
  // so 87 comes straight after them.
  EXPECT_EQ(kBasicDataType[8], 0x87);
  EXPECT_EQ(kBasicDataType[15], 0xC7);
}

}  // namespace
}  // namespace usbwriter
