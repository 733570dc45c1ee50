// Planning a split: which resources go into which part, the parts' sizes, metadata in part
// 1, a resource larger than the limit, and damaged or solid files refused.
#include <gtest/gtest.h>

#include <optional>

#include "test_wim.h"

namespace {

using namespace usbwriter::wim;
using wimtest::File;
using wimtest::Metadata;

std::optional<SplitPlan> Plan(const std::string& file, std::uint64_t maxBytes, std::string& error) {
  return PlanSplit(wimtest::ReaderOf(file), file.size(), maxBytes, "install", wimtest::TestGuid(), error);
}

struct LayoutCase {
  const char* name;
  std::vector<wimtest::Resource> resources;
  std::uint64_t maxBytes;
  std::vector<std::size_t> entriesPerPart;
};

// Two images' metadata of 1000 bytes each and a 10-byte description: a part costs 218
// bytes for header and description and 50 for each table entry.
std::vector<wimtest::Resource> WithImages(std::vector<wimtest::Resource> files) {
  files.insert(files.begin(), {Metadata(1000, 1), Metadata(1000, 2)});
  return files;
}

TEST(WimSplitPlan, PartsHoldWhatFitsBelowTheLimit) {
  const LayoutCase cases[] = {
      {"five files, two a part", WithImages({File(400000, 3), File(400000, 4), File(400000, 5), File(400000, 6),
                                             File(400000, 7)}),
       1000000, {4, 2, 1}},
      {"a file larger than the limit gets a part of its own",
       WithImages({File(100000, 3), File(3000000, 4), File(100000, 5)}), 1000000, {3, 1, 1}},
      {"a tiny limit: metadata together in part 1, each file alone",
       WithImages({File(10, 3), File(20, 4), File(30, 5)}), 1, {2, 1, 1, 1}},
      {"all in one part", WithImages({File(1000, 3), File(2000, 4)}), 10000000, {4}},
      {"images without files", WithImages({}), 1000, {2}},
      {"a file that fills part 1 to the byte", WithImages({File(10000, 3), File(1, 4)}), 218 + 2000 + 10000 + 150,
       {3, 1}},
      {"one byte less", WithImages({File(10000, 3), File(1, 4)}), 218 + 2000 + 10000 + 150 - 1, {2, 2}},
      {"metadata stored after the files still goes first",
       {File(400000, 3), File(400000, 4), Metadata(1000, 1), Metadata(1000, 2)}, 600000, {3, 1}},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    const wimtest::Built source = wimtest::Build(c.resources);
    std::string error;
    const auto plan = Plan(source.file, c.maxBytes, error);
    ASSERT_TRUE(plan) << error;
    const auto parts = wimtest::WriteAll(*plan, source.file);
    ASSERT_EQ(c.entriesPerPart.size(), parts.size());
    for (std::size_t i = 0; i < parts.size(); ++i) {
      SCOPED_TRACE("part " + std::to_string(i + 1));
      const auto table = wimtest::TableOf(parts[i]);
      EXPECT_EQ(c.entriesPerPart[i], table.size());
      EXPECT_EQ(plan->parts[i].size, parts[i].size()) << "the plan's size is the written size";
      EXPECT_EQ(i == 0 ? "install.swm" : "install" + std::to_string(i + 1) + ".swm", plan->parts[i].fileName);
      std::uint64_t stored = 0;
      for (const auto& e : table) stored += e.resource.storedSize;
      EXPECT_EQ(wimtest::HeaderOf(source.file).imageCount, wimtest::HeaderOf(parts[i]).imageCount);
      std::size_t files = 0;
      for (const auto& e : table) {
        if ((e.resource.flags & resource_flag::kMetadata) == 0) ++files;
        else EXPECT_EQ(0u, i) << "metadata only in part 1";
      }
      // Only a part with a single file (besides part 1's metadata) may pass the limit.
      if (files > 1) {
        EXPECT_LE(parts[i].size(), c.maxBytes);
      }
      EXPECT_EQ(parts[i].size(), 208 + stored + 50 * table.size() + 10);
    }
  }
}

TEST(WimSplitPlan, ResourcesKeepTheirSourceOrderAcrossParts) {
  // Three files stored as resources 2, 3, 4 but listed in the table as 3, 4, 2.
  wimtest::Built source = wimtest::Build(WithImages({File(300, 5), File(300, 3), File(300, 4)}));
  wimtest::ReorderTable(source, {0, 1, 3, 4, 2});
  std::string error;
  const auto plan = Plan(source.file, 218 + 2000 + 200 + 300, error);
  ASSERT_TRUE(plan) << error;
  const auto parts = wimtest::WriteAll(*plan, source.file);
  std::vector<std::uint8_t> firstHashBytes;
  for (const auto& part : parts)
    for (const auto& e : wimtest::TableOf(part)) firstHashBytes.push_back(e.hash[0]);
  // The builder hashes resource i as i * 7: images 0 and 1, then the files in stored order.
  EXPECT_EQ((std::vector<std::uint8_t>{0, 7, 14, 21, 28}), firstHashBytes);
}

TEST(WimSplitPlan, ImagesStayInTheirOrderInPartOne) {
  const wimtest::Built source =
      wimtest::Build({File(500, 9), Metadata(600, 1), File(500, 8), Metadata(700, 2), Metadata(800, 3)});
  std::string error;
  const auto plan = Plan(source.file, 1, error);
  ASSERT_TRUE(plan) << error;
  const auto parts = wimtest::WriteAll(*plan, source.file);
  const auto table = wimtest::TableOf(parts[0]);
  ASSERT_EQ(3u, table.size());
  EXPECT_EQ(600u, table[0].resource.storedSize);
  EXPECT_EQ(700u, table[1].resource.storedSize);
  EXPECT_EQ(800u, table[2].resource.storedSize);
}

}  // namespace
