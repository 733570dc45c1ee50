// A written split set: what every part's header and table say, the bytes in their places,
// and the set's check against its source, which must catch every kind of difference.
#include <gtest/gtest.h>

#include <functional>

#include "test_wim.h"

namespace {

using namespace usbwriter::wim;
using wimtest::File;
using wimtest::Metadata;

// The parts stand in order, so part n is parts[n - 1]. The source stays beside them because the
// check compares both.
struct Set {
  wimtest::Built source;
  std::vector<std::string> parts;
};

// Three images (the second the boot image) and five files in parts of at most 5000 bytes:
// the metadata, the 3000-byte file, 2000 and 2500 bytes, the 9000-byte file, the last byte.
Set MakeSet(wimtest::Options options = {.bootIndex = 2}) {
  Set set;
  // Files and metadata are mixed, so the source's table order differs from the order in the parts.
  // In the source's entries the 9000-byte file has index 6, which a case below relies on.
  set.source = wimtest::Build({File(3000, 10), Metadata(700, 1), File(2000, 11), Metadata(800, 2), Metadata(900, 3),
                               {wimtest::Bytes(2500, 12), resource_flag::kCompressed}, File(9000, 13), File(1, 14)},
                              options);
  std::string error;
  // At 5000 bytes the 3000-byte file can't join the 2400 bytes of metadata, nor the 2000-byte file
  // after it: 208 + 5000 + 100 is already too much. The 2000 and 2500 bytes share a part, with 208
  // + 4500 + 100 = 4808 before the description. The 9000 bytes pass the limit alone.
  const auto plan = PlanSplit(wimtest::ReaderOf(set.source.file), set.source.file.size(), 5000, "install",
                              wimtest::TestGuid(), error);
  // ASSERT needs a function that returns void, so a failed plan is only recorded here and the
  // parts stay empty.
  EXPECT_TRUE(plan) << error;
  if (plan) set.parts = wimtest::WriteAll(*plan, set.source.file);
  return set;
}

// Readers and sizes are matched by index, so both lists are filled in the same loop. The order of
// the parts is handed on as it stands, which lets the cases with swapped or missing parts reach
// the check.
bool Verify(const Set& set, std::string& error) {
  std::vector<ReadAt> readers;
  std::vector<std::uint64_t> sizes;
  for (const auto& p : set.parts) {
    readers.push_back(wimtest::ReaderOf(p));
    sizes.push_back(p.size());
  }
  return VerifySplitSet(readers, sizes, wimtest::ReaderOf(set.source.file), set.source.file.size(), error);
}

TEST(WimSplitSet, EveryPartCarriesTheSetsIdentityAndItsOwnTable) {
  const Set set = MakeSet();
  ASSERT_EQ(5u, set.parts.size());
  const Header source = set.source.header;
  std::vector<TableEntry> all;
  for (std::size_t i = 0; i < set.parts.size(); ++i) {
    SCOPED_TRACE("part " + std::to_string(i + 1));
    const std::string& part = set.parts[i];
    const Header h = wimtest::HeaderOf(part);
    EXPECT_EQ(wimtest::TestGuid(), h.guid);
    // The spanned flag is added and the source's other flags stay, since they also describe how
    // the copied bytes are compressed.
    EXPECT_EQ(source.flags | header_flag::kSpanned, h.flags);
    EXPECT_EQ(i + 1, h.partNumber);
    EXPECT_EQ(5, h.totalParts);
    EXPECT_EQ(3u, h.imageCount);
    EXPECT_EQ(source.version, h.version);
    EXPECT_EQ(source.chunkSize, h.chunkSize);
    EXPECT_EQ(ResourceHeader{}, h.integrity);
    EXPECT_EQ(part.substr(h.xmlData.offset, h.xmlData.storedSize),
              set.source.file.substr(source.xmlData.offset, source.xmlData.storedSize));
    // The description is the last thing in a part, with nothing behind it.
    EXPECT_EQ(part.size(), h.xmlData.offset + h.xmlData.storedSize);
    for (const TableEntry& e : wimtest::TableOf(part)) {
      EXPECT_EQ(i + 1, e.partNumber);
      // Matched by hash, because position, offset and part number all change when a resource moves
      // into a part.
      const auto original = std::find_if(set.source.entries.begin(), set.source.entries.end(),
                                         [&](const TableEntry& s) { return s.hash == e.hash; });
      // Stops before the iterator is dereferenced below.
      ASSERT_NE(set.source.entries.end(), original);
      EXPECT_EQ(original->resource.flags, e.resource.flags);
      EXPECT_EQ(original->resource.originalSize, e.resource.originalSize);
      EXPECT_EQ(original->referenceCount, e.referenceCount);
      EXPECT_EQ(set.source.file.substr(original->resource.offset, original->resource.storedSize),
                part.substr(e.resource.offset, e.resource.storedSize));
      all.push_back(e);
    }
  }
  // The eight resources are spread as 3 + 1 + 2 + 1 + 1 over the five parts.
  EXPECT_EQ(set.source.entries.size(), all.size()) << "each resource once";
  // The boot image is the second image: its metadata in part 1, the header pointing at it.
  const Header first = wimtest::HeaderOf(set.parts[0]);
  EXPECT_EQ(2u, first.bootIndex);
  // The 800 bytes are the second image's metadata. They lie at another offset in part 1, so the
  // header's reference has to be computed anew and can't be copied from the source.
  EXPECT_EQ(set.source.file.substr(source.bootMetadata.offset, 800), set.parts[0].substr(first.bootMetadata.offset, 800));
  EXPECT_EQ(800u, first.bootMetadata.storedSize);
  for (std::size_t i = 1; i < set.parts.size(); ++i) EXPECT_EQ(0u, wimtest::HeaderOf(set.parts[i]).bootIndex);
  std::string error;
  EXPECT_TRUE(Verify(set, error)) << error;
}

// With bootReference off, the index alone has to lead to the metadata. Image 3 is the one of 900
// bytes, so the size shows that the right one was found.
TEST(WimSplitSet, ABootIndexWithoutReferenceStillFindsItsImage) {
  const Set set = MakeSet({.bootIndex = 3, .bootReference = false});
  const Header first = wimtest::HeaderOf(set.parts[0]);
  EXPECT_EQ(3u, first.bootIndex);
  EXPECT_EQ(900u, first.bootMetadata.storedSize);
}

// Turning over one bit always changes the byte and keeps the length, so all offsets stay valid and
// just the content differs.
void Flip(std::string& bytes, std::uint64_t at) { bytes[at] = static_cast<char>(bytes[at] ^ 0x01); }

struct ChangeCase {
  const char* name;
  std::function<void(Set&)> change;
  const char* reason;
};

// Each change touches one thing in an otherwise correct set, and the expected text names the part
// or the property, so a refusal for some other reason fails the test.
TEST(WimSplitSet, TheCheckFindsEveryDifference) {
  // Looks the offset up in the part's own table, so the cases don't depend on where the writer
  // puts the data.
  auto resourceIn = [](const std::string& part, std::size_t k) { return wimtest::TableOf(part).at(k).resource; };
  const ChangeCase cases[] = {
      {"a byte of a file", [&](Set& s) { Flip(s.parts[1], resourceIn(s.parts[1], 0).offset + 17); }, "Teil 2: die Bytes"},
      {"a byte of an image's metadata", [&](Set& s) { Flip(s.parts[0], resourceIn(s.parts[0], 2).offset); }, "Teil 1"},
      {"a byte of the source", [&](Set& s) { Flip(s.source.file, s.source.entries[6].resource.offset + 8999); },
       "Bytes"},
      {"a byte of a description", [](Set& s) { Flip(s.parts[2], wimtest::HeaderOf(s.parts[2]).xmlData.offset + 3); },
       "Teil 3: die Beschreibung"},
      {"another GUID", [](Set& s) { s.parts[1][30] ^= 1; }, "Teil 2: die GUID"},
      {"a part missing", [](Set& s) { s.parts.pop_back(); }, "Teil 1: der Kopf nennt Teil 1 von 5"},
      {"parts swapped", [](Set& s) { std::swap(s.parts[1], s.parts[2]); }, "Teil 2: der Kopf nennt Teil 3"},
      {"a hash changed", [&](Set& s) { Flip(s.parts[3], wimtest::HeaderOf(s.parts[3]).offsetTable.offset + 40); },
       "fehlt"},
      {"an entry dropped", [](Set& s) {
         Header h = wimtest::HeaderOf(s.parts[1]);
         // Part 2 has a single entry, so its table becomes empty. The bytes of the resource are
         // still in the part, but nothing names them, and the source's resource counts as missing.
         h.offsetTable.storedSize -= kTableEntryBytes;
         wimtest::RewriteHeader(s.parts[1], h);
       }, "fehlt"},
      {"a part cut", [](Set& s) { s.parts[3].resize(s.parts[3].size() - 1); }, "Teil 4"},
      {"an integrity table named", [](Set& s) {
         Header h = wimtest::HeaderOf(s.parts[2]);
         // Size 50 at offset 300 lies well inside the part, so it must be the mere naming of such
         // a table that is refused, not its range.
         h.integrity = {50, 0, 300, 50};
         wimtest::RewriteHeader(s.parts[2], h);
       }, "Integritätstabelle"},
      {"no longer spanned", [](Set& s) {
         Header h = wimtest::HeaderOf(s.parts[0]);
         h.flags &= ~header_flag::kSpanned;
         wimtest::RewriteHeader(s.parts[0], h);
       }, "Teil 1: die Kennzeichnung"},
      {"another boot image", [](Set& s) {
         Header h = wimtest::HeaderOf(s.parts[0]);
         // Image 1 exists, so the index is in range. Only the comparison with the source's boot
         // image 2 can find the change.
         h.bootIndex = 1;
         wimtest::RewriteHeader(s.parts[0], h);
       }, "Startabbild"},
      {"images in another order", [](Set& s) {
         std::string& p = s.parts[0];
         const std::uint64_t table = wimtest::HeaderOf(p).offsetTable.offset;
         // Keeps a copy of the first entry, since the next step overwrites it. After the swap both
         // entries still point to intact bytes with the right hash, and only their order is wrong,
         // which makes image 1 carry the metadata of image 2.
         const std::string first = p.substr(table, kTableEntryBytes);
         p.replace(table, kTableEntryBytes, p.substr(table + kTableEntryBytes, kTableEntryBytes));
         p.replace(table + kTableEntryBytes, kTableEntryBytes, first);
       }, "Abbild 1"},
      {"no parts", [](Set& s) { s.parts.clear(); }, "keine Teile"},
  };
  for (const ChangeCase& c : cases) {
    SCOPED_TRACE(c.name);
    Set set = MakeSet();
    std::string error;
    // The unchanged set has to pass first, so that the failure below can come only from the
    // change.
    ASSERT_TRUE(Verify(set, error)) << error;
    c.change(set);
    EXPECT_FALSE(Verify(set, error));
    EXPECT_NE(std::string::npos, error.find(c.reason)) << error;
  }
}

TEST(WimSplitSet, WritingStopsWhenTheOutputOrTheSourceFails) {
  // The limit of 1 MiB puts the metadata alone in part 1 and the 3 MiB file in part 2, which gives
  // a part that needs several writes.
  const wimtest::Built source = wimtest::Build({Metadata(100, 1), File(3u << 20, 2)});
  std::string error;
  const auto plan = PlanSplit(wimtest::ReaderOf(source.file), source.file.size(), 1 << 20, "install",
                              wimtest::TestGuid(), error);
  ASSERT_TRUE(plan) << error;
  int calls = 0;
  // Accepts the first write and refuses the second. A count of exactly 2 then shows that writing
  // went on after the success and stopped at once after the refusal.
  const WriteOut refuseSecond = [&calls](const void*, std::size_t) { return ++calls < 2; };
  // The index counts from 0, so 1 is the part with the large file.
  EXPECT_FALSE(WritePart(*plan, 1, wimtest::ReaderOf(source.file), refuseSecond, error));
  EXPECT_EQ(2, calls) << "no write after the refused one";
  EXPECT_NE(std::string::npos, error.find("schreiben")) << error;

  // Half of the source ends inside the 3 MiB file, so the copy starts with good reads and fails in
  // the middle, with an output that accepts everything.
  const std::string cut = source.file.substr(0, source.file.size() / 2);
  std::size_t largest = 0;
  const WriteOut count = [&largest](const void*, std::size_t n) {
    largest = std::max(largest, n);
    return true;
  };
  EXPECT_FALSE(WritePart(*plan, 1, wimtest::ReaderOf(cut), count, error));
  EXPECT_NE(std::string::npos, error.find("lesen")) << error;
  EXPECT_LE(largest, 1u << 20) << "copied in bounded pieces";
  // The plan has two parts, so index 2 is past the end and has to be refused, even with a whole
  // source and a willing output.
  EXPECT_FALSE(WritePart(*plan, 2, wimtest::ReaderOf(source.file), count, error));
}

}  // namespace
