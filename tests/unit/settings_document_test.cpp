/*
 * Checks the settings document, which keeps values by path, saves them as XML and loads them back,
 * together with the XML and UTF-8 functions used around it. Each path segment is turned into a
 * valid element name and nested below the Configuration root. Reads take a default for a value
 * that is missing or does not fit the type. A Load that fails leaves the document empty, so later
 * reads fall back to their defaults.
 */
#include "platform/settings_document.h"

#include <gtest/gtest.h>

#include "platform/utf8.h"

namespace {

using platform::SettingsDocument;

TEST(SettingsDocument, ValuesNestBelowTheRootByPathSegments) {
  SettingsDocument doc;
  doc.WriteInteger(L"Form1\\RadioButton_Checked", 1);
  doc.WriteString(L"Form1\\edtName_Text", L"Win10");
  // Compares the bytes of the whole file. The second write goes into the Form1 element made by the
  // first, values keep the order of writing, and each level is indented by two blanks.
  EXPECT_EQ(doc.Save(),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
            "<Configuration>\r\n"
            "  <Form1>\r\n"
            "    <RadioButton_Checked>1</RadioButton_Checked>\r\n"
            "    <edtName_Text>Win10</edtName_Text>\r\n"
            "  </Form1>\r\n"
            "</Configuration>\r\n");
}

TEST(SettingsDocument, TextIntegersAndBooleansComeBackAfterSaveAndLoad) {
  SettingsDocument doc;
  // Holds markup characters, a tab, letters outside ASCII and a CR LF. XML readers by rule turn a
  // plain CR LF into a single LF, so the carriage return needs care if the text is to come back
  // unchanged.
  const std::wstring awkward = L"C:\\Grüße\\<a & \"b\">\r\nzweite Zeile\t\x00e4\x00df";
  doc.WriteString(L"Form1\\edtWIMFile_Text", awkward);
  doc.WriteString(L"Form1\\Empty", L"");
  doc.WriteInteger(L"Form1\\Flags", -2);
  doc.WriteBoolean(L"Form1\\SV_Opened", false);
  doc.WriteBoolean(L"Form1\\RadioButton1_Checked", true);
  doc.WriteString(L"Deep\\Er\\Value", L"x");

  SettingsDocument back;
  ASSERT_TRUE(back.Load(doc.Save()));
  EXPECT_EQ(back.ReadString(L"Form1\\edtWIMFile_Text", L""), awkward);
  EXPECT_TRUE(back.ValueExists(L"Form1\\Empty"));
  // An empty text is a stored value and must not be taken for a missing one.
  EXPECT_EQ(back.ReadString(L"Form1\\Empty", L"default"), L"");
  EXPECT_EQ(back.ReadInteger(L"Form1\\Flags", 0), -2);
  // The default is the opposite of what was stored, so a read that fell back to it would be
  // noticed.
  EXPECT_FALSE(back.ReadBoolean(L"Form1\\SV_Opened", true));
  EXPECT_TRUE(back.ReadBoolean(L"Form1\\RadioButton1_Checked", false));
  EXPECT_EQ(back.ReadString(L"Deep\\Er\\Value", L""), L"x");
  EXPECT_NE(doc.Save().find("<SV_Opened>N</SV_Opened>"), std::string::npos);
  EXPECT_NE(doc.Save().find("<RadioButton1_Checked>Y</RadioButton1_Checked>"), std::string::npos);
}

TEST(SettingsDocument, MissingOrUnreadableValuesGiveTheDefault) {
  SettingsDocument doc;
  // "abc" and the empty element exist but are not integers, so reading them as such gives the
  // default instead of 0.
  ASSERT_TRUE(doc.Load("<Configuration><Form1><N>abc</N><B>yes</B><E></E></Form1></Configuration>"));
  EXPECT_EQ(doc.ReadInteger(L"Form1\\RadioButton_Checked", 1), 1);
  EXPECT_EQ(doc.ReadInteger(L"Form1\\N", 7), 7);
  EXPECT_EQ(doc.ReadInteger(L"Form1\\E", 7), 7);
  EXPECT_TRUE(doc.ReadBoolean(L"Form1\\B", true));
  EXPECT_EQ(doc.ReadString(L"Form1\\Missing", L"fallback"), L"fallback");
  EXPECT_FALSE(doc.ValueExists(L"Form1\\Missing"));
}

TEST(SettingsDocument, FilesThatDoNotParseLeaveItEmpty) {
  // A document type declaration is refused even though XML allows it, and so is a root with
  // another name. The other texts are not well-formed XML: an unclosed element, a second root, an
  // unknown entity or a faulty attribute.
  const char* broken[] = {
      "",
      "not xml at all",
      "<Configuration><Form1><RadioButton_Checked>3</RadioButton_Checked>",  // cut off
      "<Configuration><Form1></Form2></Configuration>",
      "<Other><Form1><RadioButton_Checked>3</RadioButton_Checked></Form1></Other>",  // wrong root
      "<Configuration/><Configuration/>",
      "<!DOCTYPE x [<!ENTITY a \"b\">]><Configuration/>",
      "<Configuration><Form1><A>&bogus;</A></Form1></Configuration>",
      "<Configuration a=\"1\" a=\"2\"/>",  // an attribute named twice
      "<Configuration a=\"<\"/>",
      "<Configuration a=\"1/>",
  };
  for (const char* text : broken) {
    SettingsDocument doc;
    // Written before the load, to show that a failed Load also drops what the document held.
    doc.WriteInteger(L"Form1\\RadioButton_Checked", 2);
    EXPECT_FALSE(doc.Load(text)) << text;
    EXPECT_FALSE(doc.ValueExists(L"Form1\\RadioButton_Checked")) << text;
  }
}

TEST(SettingsDocument, ReadsWhatOtherWritersProduce) {
  SettingsDocument doc;
  // Begins with a UTF-8 byte order mark, which must be skipped. CDATA counts as ordinary text, and
  // character references may be decimal or hexadecimal: 65 is A and hexadecimal 42 is B. A
  // self-closing element exists as a value.
  ASSERT_TRUE(doc.Load("\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<!-- saved -->\n<Configuration a=\"1\">\n"
                       "  <Form1>\n    <NormPos><![CDATA[1,2,3,4]]></NormPos>\n    <T>&#65;&#x42;&lt;</T>\n"
                       "    <Leer/>\n  </Form1>\n</Configuration>\n"));
  EXPECT_EQ(doc.ReadString(L"Form1\\NormPos", L""), L"1,2,3,4");
  EXPECT_EQ(doc.ReadString(L"Form1\\T", L""), L"AB<");
  EXPECT_TRUE(doc.ValueExists(L"Form1\\Leer"));
}

TEST(Xml, AttributesAreReadDecodedAndWrittenBack) {
  const auto parsed = platform::ParseXml(
      "<IMAGE INDEX=\"1\" NAME='J&#246;rg &amp; &quot;S&#xF6;hne&quot;' TABS=\"a\tb\"><NAME>x</NAME></IMAGE>");
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->Attribute(L"INDEX"), L"1");
  EXPECT_EQ(parsed->Attribute(L"NAME"), L"J\x00f6rg & \"S\x00f6hne\"");
  EXPECT_EQ(parsed->Attribute(L"TABS"), L"a b") << "white space in a value reads as a blank";
  EXPECT_FALSE(parsed->Attribute(L"index")) << "names are compared case-sensitively";
  EXPECT_EQ(parsed->ChildText(L"NAME"), L"x");
  EXPECT_EQ(parsed->ChildText(L"MISSING"), L"");

  const std::string written = platform::SerializeXml(*parsed, L"ein Kommentar");
  // Only the part before the child element is compared. The comment goes between the declaration
  // and the root, single quotes around a value become double ones, and quotes inside it are
  // therefore written as &quot;. The tab had already become a blank on reading.
  EXPECT_EQ(written.substr(0, written.find("<NAME>")),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!-- ein Kommentar -->\r\n"
            "<IMAGE INDEX=\"1\" NAME=\"J\xC3\xB6rg &amp; &quot;S\xC3\xB6hne&quot;\" TABS=\"a b\">\r\n  ");
  const auto back = platform::ParseXml(written);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->Attribute(L"NAME"), parsed->Attribute(L"NAME"));
}

TEST(SettingsDocument, SegmentsBecomeValidElementNames) {
  // Each character not allowed in a name becomes one underscore, so "a<b>&" ends with two. A digit
  // is allowed later in a name but not at its start, where it is replaced and not kept behind an
  // underscore.
  EXPECT_EQ(SettingsDocument::ElementName(L"edtWIMFile_Text"), L"edtWIMFile_Text");
  EXPECT_EQ(SettingsDocument::ElementName(L"a b"), L"a_b");
  EXPECT_EQ(SettingsDocument::ElementName(L"1st"), L"_st");
  EXPECT_EQ(SettingsDocument::ElementName(L"x.y-z9"), L"x.y-z9");
  EXPECT_EQ(SettingsDocument::ElementName(L"a<b>&"), L"a_b__");
  SettingsDocument doc;
  doc.WriteString(L"Form 1\\a b", L"v");
  // Reading with the converted path finds the value, which also means that two paths differing
  // only in replaced characters share one element.
  EXPECT_EQ(doc.ReadString(L"Form_1\\a_b", L""), L"v");
}

TEST(Utf8, RoundTripsAndReplacesBrokenSequences) {
  const std::wstring text = L"Grüße \x20AC";
  EXPECT_EQ(platform::FromUtf8(platform::ToUtf8(text)), text);
  EXPECT_EQ(platform::ToUtf8(L"\x00fc"), "\xC3\xBC");
  EXPECT_EQ(platform::FromUtf8("a\xC3"), L"a\xFFFD");
  // The literal is split because b is a hexadecimal digit and would otherwise become part of the
  // escape.
  EXPECT_EQ(platform::FromUtf8("\xFF" "b"), L"\xFFFD" L"b");
  EXPECT_EQ(platform::FromUtf8("\xC0\x80"), L"\xFFFD");  // overlong
}

TEST(Utf8, ACutOffSequenceIsOneReplacementAndDecodingGoesOn) {
  // A cut-off sequence uses up only the bytes that belong to it: after E2 82 the "A" is kept, not
  // swallowed as the missing third byte. Without this, one damaged character would also cost the
  // readable one behind it.
  const struct {
    const char* bytes;
    const wchar_t* text;
  } cases[] = {
      {"\xE2\x82" "A", L"\xFFFD" L"A"},                 // three-byte sequence cut after two
      {"\xE2" "AB", L"\xFFFD" L"AB"},                    // cut after one, two characters follow
      {"\xF0\x9F\x98" "ab", L"\xFFFD" L"ab"},            // four-byte sequence cut after three
      {"\xC3" "\xC3\xBC", L"\xFFFD" L"\x00fc"},           // a new sequence starts at once
      {"x\xE2\x82", L"x\xFFFD"},                          // cut off by the end
      {"\xE2\x82\xAC" "\xE2\x82", L"\x20AC" L"\xFFFD"},
      {"\x80\x80" "a", L"\xFFFD\xFFFD" L"a"},             // lone continuation bytes, one each
  };
  for (const auto& c : cases) EXPECT_EQ(platform::FromUtf8(c.bytes), c.text) << testing::PrintToString(c.bytes);
}

}  // namespace
