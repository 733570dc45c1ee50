// What a split accepts as its source: damaged files and files that are no WIM are refused
// with a German reason and without a read outside the file; solid files are told apart.
#include <gtest/gtest.h>

#include <functional>

#include "test_wim.h"

namespace {

using namespace usbwriter::wim;
using wimtest::File;
using wimtest::Metadata;

// Two images and two files. The table lists them in this order, so index 0 in the cases below is
// what the messages call "Ressource 1" and index 3 is "Ressource 4".
wimtest::Built Good() { return wimtest::Build({Metadata(300, 1), File(1000, 2), Metadata(300, 3), File(50, 4)}); }

// Changes the entry in memory and then overwrites its 50 bytes in the file, so both stay in step.
// The length stays the same and nothing behind it moves. The place is computed from the header in
// memory, so the header's table offset must still be the real one when this is called.
void SetEntry(wimtest::Built& b, std::size_t index, const std::function<void(TableEntry&)>& change) {
  change(b.entries[index]);
  std::uint8_t bytes[kTableEntryBytes];
  RecordTableEntry(b.entries[index], bytes);
  b.file.replace(b.header.offsetTable.offset + index * kTableEntryBytes, kTableEntryBytes,
                 reinterpret_cast<const char*>(bytes), kTableEntryBytes);
}

// Applies the change to the header in memory first and then writes the whole header back, so
// several changes in a row add up instead of undoing each other.
void SetHeader(wimtest::Built& b, const std::function<void(Header&)>& change) {
  change(b.header);
  wimtest::RewriteHeader(b.file, b.header);
}

// One way to alter a good file and the text expected from it. The test of solid files reuses the
// type and puts the expected kind, "Plain" or "Solid", into the reason.
struct DamageCase {
  const char* name;
  std::function<void(wimtest::Built&)> damage;
  const char* reason;  // a part of the German reason
};

TEST(WimSource, DamagedFilesAreRefusedWithAReason) {
  const DamageCase cases[] = {
      {"empty", [](auto& b) { b.file.clear(); }, "zu kurz"},
      {"cut inside the header", [](auto& b) { b.file.resize(100); }, "zu kurz"},
      {"no tag", [](auto& b) { b.file[0] = 'X'; }, "keine WIM-Datei"},
      {"a zip file", [](auto& b) { b.file.replace(0, 4, "PK\3\4"); }, "keine WIM-Datei"},
      {"header length", [](auto& b) { SetHeader(b, [](Header& h) { h.headerSize = 200; }); }, "Länge ist 200"},
      {"cut before the table", [](auto& b) { b.file.resize(b.header.offsetTable.offset + 20); }, "Ressourcentabelle"},
      {"table beyond the end", [](auto& b) { SetHeader(b, [&](Header& h) { h.offsetTable.offset = b.file.size(); }); },
       "Ressourcentabelle"},
      {"table of part entries", [](auto& b) { SetHeader(b, [](Header& h) { h.offsetTable.storedSize -= 1; }); },
       "Ressourcentabelle"},
      {"table compressed", [](auto& b) { SetHeader(b, [](Header& h) { h.offsetTable.flags |= 0x04; }); }, "komprimiert"},
      {"table over 32 MB", [](auto& b) {
         // 700000 entries of 50 bytes are 35,000,000 bytes, above the 33,554,432 of 32 MB. The
         // size stays a whole number of entries, so the check for part entries doesn't answer
         // first.
         SetHeader(b, [](Header& h) { h.offsetTable.storedSize = 700000 * 50; });
         // Grows the file to 41,943,040 bytes so that the table lies inside it. Otherwise the
         // refusal would be about a table beyond the end and not about its size.
         b.file.resize(40u << 20);
       }, "32 MB"},
      {"no description", [](auto& b) { SetHeader(b, [](Header& h) { h.xmlData = {}; }); }, "XML"},
      {"description beyond the end",
       [](auto& b) { SetHeader(b, [](Header& h) { h.xmlData.storedSize = 1ull << 40; }); }, "XML"},
      {"resource beyond the end",
       [](auto& b) { SetEntry(b, 1, [&](TableEntry& e) { e.resource.offset = b.file.size() - 10; }); }, "Ressource 2"},
      {"resource inside the header", [](auto& b) { SetEntry(b, 3, [](TableEntry& e) { e.resource.offset = 8; }); },
       "Ressource 4"},
      {"resource of an endless size",
       [](auto& b) { SetEntry(b, 0, [](TableEntry& e) { e.resource.storedSize = kMaxStoredSize; }); }, "Ressource 1"},
      {"more images than metadata", [](auto& b) { SetHeader(b, [](Header& h) { h.imageCount = 3; }); },
       "nennt 3 Abbilder, enthält aber 2"},
      {"a boot image beyond the images", [](auto& b) { SetHeader(b, [](Header& h) { h.bootIndex = 3; }); },
       "Abbild 3 als Startabbild, enthält aber nur 2"},
      {"no image, files only", [](auto& b) { b = wimtest::Build({File(1000, 2), File(50, 4)}); },
       "enthält kein Abbild"},
      {"no image, but metadata", [](auto& b) { SetHeader(b, [](Header& h) { h.imageCount = 0; }); },
       "enthält kein Abbild"},
      {"an empty table", [](auto& b) { b = wimtest::Build({}); }, "keine Ressourcen"},
      {"an empty table that says it has images", [](auto& b) {
         b = wimtest::Build({});
         // The header now claims two images with no entry behind them. The expected reason is
         // still the missing resources, so that check has to come before the comparison of image
         // counts.
         SetHeader(b, [](Header& h) { h.imageCount = 2; });
       }, "keine Ressourcen"},
      {"every entry free", [](auto& b) {
         // Free entries don't count as resources, so a table of four free ones has to be refused
         // just like an empty one, although the header still names two images.
         for (std::size_t i = 0; i < b.entries.size(); ++i)
           SetEntry(b, i, [](TableEntry& e) { e.resource.flags |= resource_flag::kFree; });
       }, "keine Ressourcen"},
      {"already a part", [](auto& b) {
         SetHeader(b, [](Header& h) { h.flags |= header_flag::kSpanned; h.partNumber = 2; h.totalParts = 3; });
       }, "Teil 2 von 3"},
  };
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a fresh file, since the damage changes the file, the entries and the
    // header in place.
    wimtest::Built b = Good();
    c.damage(b);
    // Made after the damage, so it reads the damaged bytes. Both calls below go through this one
    // reader and share its counter of reads outside the file.
    const wimtest::Reader reader{&b.file};
    std::string probeError, planError;
    EXPECT_FALSE(ProbeWim(reader(), b.file.size(), probeError));
    EXPECT_FALSE(PlanSplit(reader(), b.file.size(), 1 << 20, "install", wimtest::TestGuid(), planError));
    EXPECT_NE(std::string::npos, planError.find(c.reason)) << planError;
    // Probe and plan must give the same text. Together with the search above this proves the
    // reason for the probe too.
    EXPECT_EQ(probeError, planError);
    EXPECT_EQ(0, *reader.outside) << "no read outside the file";
  }
}

// A solid file is no damaged file: the probe has to succeed and report the kind, while the plan
// has to refuse it. The plain case runs through the same steps and has to be planned.
TEST(WimSource, SolidFilesAreToldApartAndNotSplit) {
  const DamageCase cases[] = {
      {"plain", [](auto&) {}, "Plain"},
      {"solid resource",
       [](auto& b) { SetEntry(b, 1, [](TableEntry& e) { e.resource.flags |= resource_flag::kSolid; }); }, "Solid"},
      {"solid blocks with their magic size", [](auto& b) {
         SetHeader(b, [](Header& h) { h.version = kSolidVersion; });
         // Stored size 1000 at offset 0 overlaps the header. The damaged cases refuse an ordinary
         // resource at offset 8, but here the probe must still answer and call the file solid.
         SetEntry(b, 3, [](TableEntry& e) { e.resource = {1000, resource_flag::kSolid, 0, 1ull << 32}; });
       }, "Solid"},
      {"LZMS", [](auto& b) { SetHeader(b, [](Header& h) { h.flags |= header_flag::kCompressLzms | 2; }); }, "Solid"},
      {"version of solid files", [](auto& b) { SetHeader(b, [](Header& h) { h.version = kSolidVersion; }); }, "Solid"},
  };
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.name);
    wimtest::Built b = Good();
    c.damage(b);
    std::string error;
    const auto facts = ProbeWim(wimtest::ReaderOf(b.file), b.file.size(), error);
    ASSERT_TRUE(facts) << error;
    const bool solid = std::string(c.reason) == "Solid";
    EXPECT_EQ(solid ? WimKind::Solid : WimKind::Plain, facts->kind);
    // The count comes from the header, so it stays 2 even where a changed entry is solid.
    EXPECT_EQ(2u, facts->images) << "as the header counts them";
    const auto plan = PlanSplit(wimtest::ReaderOf(b.file), b.file.size(), 1 << 20, "install", wimtest::TestGuid(), error);
    EXPECT_EQ(!solid, plan.has_value());
    if (solid) {
      // The refusal has to tell the user that the file must be exported first, not just that it
      // can't be split.
      EXPECT_NE(std::string::npos, error.find("exportiert")) << error;
    }
  }
}

// Both cases replace the last of four entries. The free one points to offset 2^50, far outside the
// file, and must be skipped before its range is checked, which leaves 3 entries. The empty one has
// offset 0, which lies in the header, but it has no bytes to read and stays as the fourth entry.
TEST(WimSource, FreeEntriesAreLeftOutAndEmptyResourcesKept) {
  struct Case {
    const char* name;
    ResourceHeader resource;
    std::size_t entries;  // in the written part
  };
  const Case cases[] = {
      {"a free entry", {99999, resource_flag::kFree, 1ull << 50, 0}, 3},
      {"an empty resource at offset 0", {0, 0, 0, 0}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    wimtest::Built b = Good();
    SetEntry(b, 3, [&](TableEntry& e) { e.resource = c.resource; });
    std::string error;
    const auto plan =
        PlanSplit(wimtest::ReaderOf(b.file), b.file.size(), 1 << 20, "install", wimtest::TestGuid(), error);
    ASSERT_TRUE(plan) << error;
    const auto parts = wimtest::WriteAll(*plan, b.file);
    // The limit of 1 MiB is far above the whole file, so a second part would mean that the changed
    // entry was counted with a wrong size.
    ASSERT_EQ(1u, parts.size());
    EXPECT_EQ(c.entries, wimtest::TableOf(parts[0]).size());
    std::vector<ReadAt> readers{wimtest::ReaderOf(parts[0])};
    // The check of the finished set has to treat both kinds of entry as the plan did, or it would
    // report the skipped entry as missing.
    EXPECT_TRUE(VerifySplitSet(readers, {parts[0].size()}, wimtest::ReaderOf(b.file), b.file.size(), error)) << error;
  }
}

}  // namespace
