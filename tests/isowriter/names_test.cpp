// Names in the image: UTF-8 handling, upper case, level-4 identifiers, OSTA compressed Unicode.
#include <gtest/gtest.h>

#include <set>

#include "isowriter/iso9660.h"
#include "isowriter/names.h"

namespace isowriter {
namespace {

TEST(Names, Utf8IsDecodedStrictly) {
  EXPECT_EQ(DecodeUtf8("Grüße ζ 日本 😀"), std::u32string(U"Grüße ζ 日本 😀"));
  for (const char* bad : {"\xC3", "\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xFF", "a\x80"})
    EXPECT_FALSE(DecodeUtf8(bad)) << bad;
  EXPECT_EQ(Utf16ToUtf8(u"Ä😀"), std::string("Ä😀"));
  EXPECT_FALSE(Utf16ToUtf8(std::u16string(1, char16_t(0xD800))));
  EXPECT_FALSE(Utf16ToUtf8(std::u16string{u'a', char16_t(0xDC00)}));
  EXPECT_EQ(Utf8ToUtf16("Ä😀"), std::u16string(u"Ä😀"));
}

TEST(Names, UpperCaseIsTheSimpleMappingAndLeavesTheRest) {
  EXPECT_EQ(UpperCaseUtf8("setup.exe äöüß ÿ ő ł ž ζωής привет ё ｆ ǆǅ ı ɐ 日本 𐐨 1-_"),
            "SETUP.EXE ÄÖÜß Ÿ Ő Ł Ž ΖΩΉΣ ПРИВЕТ Ё Ｆ ǄǄ I Ɐ 日本 𐐨 1-_");
}

TEST(Names, CuttingNeverSplitsACharacter) {
  EXPECT_EQ(CutUtf8("abc", 5), "abc");
  EXPECT_EQ(CutUtf8("aäb", 2), "a");  // ä takes two bytes
  EXPECT_EQ(CutUtf8("aäb", 3), "aä");
  EXPECT_EQ(CutUtf8("日本", 5), "日");
}

TEST(Names, LevelFourIdentifiersKeepCaseOrRaiseItAndStayUnique) {
  const struct {
    std::vector<std::string> names;
    std::size_t limit;
    bool upper;
    std::vector<std::string> expected;
  } cases[] = {
      {{"Setup.exe", "sources"}, 207, false, {"Setup.exe", "sources"}},
      {{"Setup.exe", "sources"}, 207, true, {"SETUP.EXE", "SOURCES"}},
      // Upper case makes two equal: the second gets a number before its extension.
      {{"A.txt", "a.txt"}, 207, true, {"A.TXT", "A~1.TXT"}},
      // Cutting makes two equal.
      // Cutting keeps the extension, and makes two equal.
      {{"abcdefgh1.txt", "abcdefgh2.txt"}, 8, false, {"abcd.txt", "ab~1.txt"}},
      {{"abcdefghij_one.wim", "abcdefghij_two.wim"}, 10, false, {"abcdef.wim", "abcd~1.wim"}},
      {{"long_name_without_extension"}, 9, false, {"long_name"}},
      // A numbered name must not take one that exists already.
      {{"a.txt", "A.txt", "A~1.TXT"}, 207, true, {"A.TXT", "A~2.TXT", "A~1.TXT"}},
  };
  for (const auto& c : cases) {
    std::vector<NameRequest> requests;
    for (const std::string& name : c.names) requests.push_back({name, c.limit});
    const std::vector<std::string> ids = LevelFourIdentifiers(requests, c.upper);
    EXPECT_EQ(ids, c.expected);
    EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), ids.size());
    for (const std::string& id : ids) EXPECT_LE(id.size(), c.limit);
  }
}

TEST(Names, ManyLongNamesThatCutToTheSameStartAllGetTheirOwnIdentifier) {
  std::vector<std::string> names;
  for (int i = 0; i < 300; ++i) names.push_back(std::string(150, 'x') + "ä" + std::to_string(i) + ".cab");
  std::vector<NameRequest> requests;
  for (const std::string& name : names) requests.push_back({name, 137});
  const std::vector<std::string> ids = LevelFourIdentifiers(requests, true);
  std::set<std::string> unique;
  for (const std::string& id : ids) {
    EXPECT_LE(id.size(), 137u);
    EXPECT_TRUE(DecodeUtf8(id)) << id;
    unique.insert(id);
  }
  EXPECT_EQ(unique.size(), ids.size());
}

TEST(Names, IdentifiersSortByNameThenExtensionEachPaddedWithBlanks) {
  const struct {
    const char* less;
    const char* more;
  } ordered[] = {
      {"A", "AB"}, {"A\x1F", "A"}, {"A", "A!"},   // below the padding blank, unlike a plain comparison
      {"A.TXT", "A-B.TXT"},                      // the names "A" and "A-B" decide, not '.' against '-'
      {"A.B", "A!.A"}, {"A.TXT", "A.TXT2"}, {"A.B.C", "A.B.D"}, {"AB", "AB.C"},
  };
  for (const auto& o : ordered) {
    EXPECT_TRUE(IdentifierLess(o.less, o.more)) << o.less << " < " << o.more;
    EXPECT_FALSE(IdentifierLess(o.more, o.less)) << o.more << " > " << o.less;
  }
  for (const auto& [a, b] : {std::pair{"A", "A "}, {"A.", "A"}, {"A .X", "A.X "}}) {
    EXPECT_FALSE(IdentifierLess(a, b)) << a << " = " << b;
    EXPECT_FALSE(IdentifierLess(b, a)) << b << " = " << a;
  }
}

TEST(Names, ControlCharactersBecomeUnderscoresAndEqualKeysAreNumbered) {
  const std::vector<std::string> ids =
      LevelFourIdentifiers({{"\x01", 30}, {"a\x1f\x7f.txt", 30}, {"b.", 30}, {"b", 30}, {"c .txt", 30}, {"c.txt", 30}},
                           false);
  EXPECT_EQ(ids[0], "_");
  EXPECT_EQ(ids[1], "a__.txt");
  for (std::size_t i = 0; i < ids.size(); ++i)
    for (std::size_t k = 0; k < i; ++k)
      EXPECT_TRUE(IdentifierLess(ids[i], ids[k]) || IdentifierLess(ids[k], ids[i])) << ids[i] << " / " << ids[k];
}

TEST(Names, RecordsWithRockRidgeNeverOutgrowTheirLimit) {
  // Whatever the name's length, the identifier that fits keeps the record within 254 bytes.
  for (std::size_t rr = 1; rr <= 800; ++rr) {
    const RecordPlan plan = PlanRecord(true, rr);
    const std::size_t identifier = std::min(rr, plan.maxIdentifier);
    std::size_t record = 33 + identifier + (identifier % 2 == 0) + kPxSize + kTfSize +
                         (plan.nameInContinuation ? kCeSize : kNmHeader + rr);
    record += record % 2;
    EXPECT_LE(record, 254u) << rr;
    EXPECT_GE(plan.maxIdentifier, 9u) << rr;
    // The name stays in the record as long as an identifier of nine bytes fits beside it.
    EXPECT_EQ(plan.nameInContinuation, rr > 151) << rr;
  }
  EXPECT_EQ(PlanRecord(false, 300).maxIdentifier, 207u);
}

TEST(Names, OstaCompressedUnicodeUsesEightBitsWhereItCan) {
  EXPECT_EQ(OstaCompressed(U"Äb"), (Bytes{8, 0xC4, 'b'}));
  EXPECT_EQ(OstaCompressed(U"aζ"), (Bytes{16, 0, 'a', 0x03, 0xB6}));
  EXPECT_EQ(OstaCompressed(U"😀"), (Bytes{16, 0xD8, 0x3D, 0xDE, 0x00}));

  Bytes field(32, 0xEE);
  WriteDstring(Record(field), 0, 32, U"WinSetup");
  EXPECT_EQ(field[0], 8);
  EXPECT_EQ(std::string(field.begin() + 1, field.begin() + 9), "WinSetup");
  EXPECT_EQ(field[9], 0);
  EXPECT_EQ(field[31], 9);
  // Too long: whole characters are dropped until it fits.
  WriteDstring(Record(field), 0, 32, U"ζζζζζζζζζζζζζζζζζζ");
  EXPECT_EQ(field[0], 16);
  EXPECT_EQ(field[31], 31);
  WriteDstring(Record(field), 0, 32, U"");
  EXPECT_EQ(field, Bytes(32, 0));
}

}  // namespace
}  // namespace isowriter
