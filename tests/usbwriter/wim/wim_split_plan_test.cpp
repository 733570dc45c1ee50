// Planning a split: which resources go into which part, the parts' sizes, metadata in part
// 1, a resource larger than the limit and why a part is larger, hostile files refused fast.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <optional>

#include "test_wim.h"

namespace {

using namespace usbwriter::wim;
using wimtest::File;
using wimtest::Metadata;

// Leaves out the last argument of PlanSplit, so the default limit on the number of parts applies.
// The hostile cases below pass their own.
std::optional<SplitPlan> Plan(const std::string& file, std::uint64_t maxBytes, std::string& error) {
  return PlanSplit(wimtest::ReaderOf(file), file.size(), maxBytes, "install", wimtest::TestGuid(), error);
}

// The length of entriesPerPart is the expected number of parts, and its first number includes the
// metadata entries.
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

// Parts are filled in order and never reopened. After the 3,000,000-byte file the last 100,000
// bytes start part 3, although part 1 with 102,368 bytes still has room for them.
TEST(WimSplitPlan, PartsHoldWhatFitsBelowTheLimit) {
  // First case: part 1 takes 218 + 2000 + 800,000 + 4 * 50 = 802,418 bytes, and a third file would
  // make it 1,202,468, above the limit. In the case that fills part 1 the sum is 12,368 with three
  // entries, exactly the limit, which is still allowed. With one byte less the 10,000-byte file
  // moves to part 2, where the 1-byte file fits beside it.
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
      // Part 1 has no number in its name and the second part is "install2.swm", so the number
      // starts with 2.
      EXPECT_EQ(i == 0 ? "install.swm" : "install" + std::to_string(i + 1) + ".swm", plan->parts[i].fileName);
      std::uint64_t stored = 0;
      for (const auto& e : table) stored += e.resource.storedSize;
      // Each part names the image count of the whole set, though the metadata itself is in part 1.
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
      // Adds the size up again from the table that was written: 208 of header, the stored bytes,
      // 50 an entry and 10 of description. A gap or padding between the resources would break the
      // sum.
      EXPECT_EQ(parts[i].size(), 208 + stored + 50 * table.size() + 10);
    }
  }
}

TEST(WimSplitPlan, ResourcesKeepTheirSourceOrderAcrossParts) {
  // Three files stored as resources 2, 3, 4 but listed in the table as 3, 4, 2.
  wimtest::Built source = wimtest::Build(WithImages({File(300, 5), File(300, 3), File(300, 4)}));
  // The table order no longer matches the offsets, so a plan that simply followed the table would
  // yield the hash bytes 0, 7, 21, 28, 14.
  wimtest::ReorderTable(source, {0, 1, 3, 4, 2});
  std::string error;
  // The limit is 2718 bytes. Part 1 with one file takes 218 + 2000 + 300 + 150 = 2668, and a
  // second file would make it 3018. The files therefore cross into part 2, and the order is
  // checked over the boundary.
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
  // A limit of 1 byte keeps every file out of part 1, so its table holds the three metadata
  // entries and nothing else. Their sizes 600, 700 and 800 tell the images apart.
  const auto plan = Plan(source.file, 1, error);
  ASSERT_TRUE(plan) << error;
  const auto parts = wimtest::WriteAll(*plan, source.file);
  const auto table = wimtest::TableOf(parts[0]);
  // The position of a metadata entry decides which image it belongs to, so a changed order would
  // swap images without any byte being damaged.
  ASSERT_EQ(3u, table.size());
  EXPECT_EQ(600u, table[0].resource.storedSize);
  EXPECT_EQ(700u, table[1].resource.storedSize);
  EXPECT_EQ(800u, table[2].resource.storedSize);
}

using wimtest::SketchResource;

// One image's metadata and then `files` resources, all of `bytes` bytes each.
std::vector<SketchResource> Resources(std::size_t files, std::uint64_t bytes) {
  // One element more than files, since the first becomes the metadata: Resources(65534, 1) makes
  // 65,535 resources.
  std::vector<SketchResource> all(files + 1, {bytes});
  all[0].flags = resource_flag::kMetadata;
  return all;
}

constexpr std::uint64_t kFourThousandMiB = 4000ull << 20;
// A part costs 208 bytes of header and 50 a table entry beside its resources and description.
constexpr std::uint64_t kHeaderAndOneEntry = 208 + 50;

// A case either has a refusal text or expects a plan. When refusal is null, oversize must hold one
// value for each planned part, since its length is also the expected number of parts.
struct HostileCase {
  const char* name;
  wimtest::Sketch wim;
  std::uint64_t maxBytes;
  std::size_t maxParts;
  const char* refusal;            // a part of the German reason, or nothing when planned
  std::vector<Oversize> oversize;  // every part's, when planned
};

TEST(WimSplitPlan, HostileFilesAreRefusedFastAndLargePartsSayWhy) {
  using O = Oversize;
  // 4,194,304,000 - 258 - 1 = 4,194,303,741 bytes. With one 1-byte resource a part is exactly as
  // large as the limit, and a second would need 51 bytes more, so each resource gets a part of its
  // own.
  const std::uint64_t oneEach = kFourThousandMiB - kHeaderAndOneEntry - 1;  // a description beside one byte
  // With a limit of 4000 and 10 bytes of description, 3732 bytes fill a part exactly: 258 + 10 +
  // 3732. From 3733 up to 4000 the part's own bytes are to blame (Overhead), and from 4001 the
  // resource is (Resource). Two metadata resources of 3000 each fit alone but not together, which
  // gives Metadata, while a single one of 5000 counts as Resource. The limit on parts is
  // inclusive: three parts pass with 3 allowed and fail with 2.
  const HostileCase cases[] = {
      {"65,535 one-byte resources, a description that leaves room for one in a part",
       wimtest::SketchWim(Resources(65534, 1), oneEach), kFourThousandMiB, kMaxParts,
       "ergäbe mit der Teilgröße von 4194304000 Bytes 65535 Teile; mehr als 1000 Teile", {}},
      {"the same, the reason names the description", wimtest::SketchWim(Resources(65534, 1), oneEach),
       kFourThousandMiB, kMaxParts, "Jeder Teil trägt eine Kopie ihrer Beschreibung (XML, 4194303741 Bytes).", {}},
      {"the same, allowed as many parts as a header counts: one resource a part, none larger",
       wimtest::SketchWim(Resources(65534, 1), oneEach), kFourThousandMiB, 0xFFFF, nullptr,
       std::vector<O>(65535, O::None)},
      {"one resource more than a header counts", wimtest::SketchWim(Resources(65535, 1), oneEach), kFourThousandMiB,
       0xFFFF, "65536 Teile; mehr als 65535 Teile", {}},
      {"as many parts as allowed", wimtest::SketchWim(Resources(2, 1001), 10), 1000, 3, nullptr,
       {O::Resource, O::Resource, O::Resource}},
      {"one part more than allowed", wimtest::SketchWim(Resources(2, 1001), 10), 1000, 2, "3 Teile; mehr als 2", {}},
      {"a resource larger than the part size", wimtest::SketchWim({{10, resource_flag::kMetadata}, {5000}, {10}}, 10),
       4000, kMaxParts, nullptr, {O::None, O::Resource, O::None}},
      {"a resource that fills a part but for its header, table and description",
       wimtest::SketchWim({{10, resource_flag::kMetadata}, {4000 - kHeaderAndOneEntry - 10}}, 10), 4000, kMaxParts,
       nullptr, {O::None, O::None}},
      {"one byte more: the part's own bytes take it over",
       wimtest::SketchWim({{10, resource_flag::kMetadata}, {4000 - kHeaderAndOneEntry - 9}}, 10), 4000, kMaxParts,
       nullptr, {O::None, O::Overhead}},
      {"a resource of exactly the part size", wimtest::SketchWim({{10, resource_flag::kMetadata}, {4000}}, 10), 4000,
       kMaxParts, nullptr, {O::None, O::Overhead}},
      {"one byte more than the part size", wimtest::SketchWim({{10, resource_flag::kMetadata}, {4001}}, 10), 4000,
       kMaxParts, nullptr, {O::None, O::Resource}},
      {"a description larger than the part size: every part too large",
       wimtest::SketchWim(Resources(2, 100), 5000), 4000, kMaxParts, nullptr,
       {O::Overhead, O::Overhead, O::Overhead}},
      {"images' metadata together larger than the part size",
       wimtest::SketchWim({{3000, resource_flag::kMetadata}, {3000, resource_flag::kMetadata}, {10}}, 10), 4000,
       kMaxParts, nullptr, {O::Metadata, O::None}},
      {"one image's metadata larger than the part size",
       wimtest::SketchWim({{5000, resource_flag::kMetadata}, {10, resource_flag::kMetadata}, {10}}, 10), 4000,
       kMaxParts, nullptr, {O::Resource, O::None}},
  };
  for (const HostileCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    // The sketches were built with the table of cases, so the time covers the planning and not the
    // setup.
    const auto start = std::chrono::steady_clock::now();
    const auto plan = PlanSplit(wimtest::ReaderOf(c.wim), c.wim.size, c.maxBytes, "install", wimtest::TestGuid(),
                                error, c.maxParts);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("planned or refused in %.3f s: %s\n", seconds, c.name);
    EXPECT_LT(seconds, 1.0) << "refused or planned within a second";
    if (c.refusal) {
      ASSERT_FALSE(plan);
      EXPECT_NE(std::string::npos, error.find(c.refusal)) << error;
      // A refused case has no plan, and the checks below would dereference an empty optional.
      continue;
    }
    ASSERT_TRUE(plan) << error;
    // Stops here on a wrong count, because the loop indexes both lists with the same i.
    ASSERT_EQ(c.oversize.size(), plan->parts.size());
    for (std::size_t i = 0; i < plan->parts.size(); ++i) {
      const PartPlan& part = plan->parts[i];
      // Ends the test at the first wrong part, since a case can have 65,535 of them.
      ASSERT_EQ(c.oversize[i], part.oversize) << "part " << i + 1;
      // Holds in both directions: a part above the limit must name a cause, and a part within it
      // must name none.
      EXPECT_EQ(part.oversize != O::None, part.size > c.maxBytes) << "part " << i + 1;
      EXPECT_LE(part.largestResource, part.resourceBytes);
    }
  }
}

}  // namespace
