/*
 * Passes raw bytes to platform::DecodeXmlBytes and expects either the decoded letters or no value
 * at all, never a partial text. One table holds the accepted encodings first and the refused
 * inputs after them, and a single loop runs it. A decoded text keeps its XML declaration as
 * written but loses the byte order mark. A declaration that contradicts the mark makes the input
 * unusable instead of one of them winning.
 */
#include "platform/xml_encoding.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

TEST(XmlEncoding, EachReadableEncodingGivesTheSameLetters) {
  // An empty optional means refused, which differs from a document that decodes to an empty
  // string.
  const std::optional<std::wstring> none;
  const struct {
    const char* what;
    // UTF-16 inputs are built with an explicit length, because their zero bytes would otherwise
    // end the string. "<a>€</a>" has 8 units, so with the mark it takes 2 + 16 = 18 bytes. Where a
    // digit follows \0 the literal is split, or both would be read as one octal escape.
    std::string bytes;
    // The same byte can mean different letters: 0x80 stays U+0080 in ISO-8859-1 but is the euro
    // sign in Windows-1252, and ISO-8859-15 has the euro at 0xA4. A character beyond 16 bits is
    // expected as its two halves, D83D and DE00.
    std::optional<std::wstring> text;
  } cases[] = {
      {"nothing declared: UTF-8", "<a>\xC3\x9C</a>", L"<a>\x00DC</a>"},
      {"UTF-8 declared in any case", "<?xml version='1.0' encoding='utf-8'?><a>\xC3\x9C</a>",
       L"<?xml version='1.0' encoding='utf-8'?><a>\x00DC</a>"},
      {"UTF-8 mark", "\xEF\xBB\xBF<a>\xE2\x82\xAC</a>", L"<a>\x20AC</a>"},
      {"UTF-16 LE mark", std::string("\xFF\xFE<\0a\0>\0\xAC\x20<\0/\0a\0>\0", 18), L"<a>\x20AC</a>"},
      {"UTF-16 BE mark", std::string("\xFE\xFF\0<\0a\0>\x20\xAC\0<\0/\0a\0>", 18), L"<a>\x20AC</a>"},
      {"UTF-16 pair", std::string("\xFF\xFE=\xD8\x00\xDE", 6), std::wstring(L"\xD83D\xDE00")},
      {"ISO-8859-1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xDC\x80</a>",
       L"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\x00DC\x0080</a>"},
      {"Latin-1 alias", "<?xml version=\"1.0\" encoding=\"CP819\"?>\xE4", L"<?xml version=\"1.0\" encoding=\"CP819\"?>\x00E4"},
      {"Windows-1252", "<?xml version=\"1.0\" encoding=\"Windows-1252\"?>\x80\x96\x9F\xDC",
       L"<?xml version=\"1.0\" encoding=\"Windows-1252\"?>\x20AC\x2013\x0178\x00DC"},
      // The usual names and aliases, in any case.
      {"utf8", "<?xml version='1.0' encoding='utf8'?>\xC3\xB6", L"<?xml version='1.0' encoding='utf8'?>\x00F6"},
      {"UTF8 upper", "<?xml version='1.0' encoding='UTF8'?>\xC3\xB6", L"<?xml version='1.0' encoding='UTF8'?>\x00F6"},
      {"US-ASCII", "<?xml version='1.0' encoding='US-ASCII'?><a>Ae</a>",
       L"<?xml version='1.0' encoding='US-ASCII'?><a>Ae</a>"},
      {"ascii", "<?xml version='1.0' encoding='ascii'?><a/>", L"<?xml version='1.0' encoding='ascii'?><a/>"},
      {"ANSI_X3.4-1968", "<?xml version='1.0' encoding='ANSI_X3.4-1968'?><a/>",
       L"<?xml version='1.0' encoding='ANSI_X3.4-1968'?><a/>"},
      {"latin-1", "<?xml version='1.0' encoding='LATIN-1'?>\xFC", L"<?xml version='1.0' encoding='LATIN-1'?>\x00FC"},
      {"ISO-8859-15", "<?xml version=\"1.0\" encoding=\"ISO-8859-15\"?><a>\xE4\xA4\xBD\xDF</a>",
       L"<?xml version=\"1.0\" encoding=\"ISO-8859-15\"?><a>\x00E4\x20AC\x0153\x00DF</a>"},
      {"latin9", "<?xml version=\"1.0\" encoding=\"latin9\"?>\xD6\xA6", L"<?xml version=\"1.0\" encoding=\"latin9\"?>\x00D6\x0160"},
      {"cp1252 upper", "<?xml version=\"1.0\" encoding=\"CP1252\"?>\xC4\x80", L"<?xml version=\"1.0\" encoding=\"CP1252\"?>\x00C4\x20AC"},
      // Unusable: the bytes do not fit, or the encoding is not one of these.
      {"US-ASCII with a byte above 127", "<?xml version='1.0' encoding='US-ASCII'?><a>\xE4</a>", none},
      {"Shift_JIS", "<?xml version='1.0' encoding='Shift_JIS'?><a/>", none},
      {"a name that only starts like one", "<?xml version='1.0' encoding='UTF-8x'?><a/>", none},
      {"Latin-1 bytes read as UTF-8", "<a>\xDC</a>", none},
      {"overlong UTF-8", "<a>\xC0\xAF</a>", none},
      {"UTF-8 surrogate", "<a>\xED\xA0\x80</a>", none},
      {"cut UTF-8", "<a>\xE2\x82", none},
      {"Windows-1252 undefined byte", "<?xml version=\"1.0\" encoding=\"cp1252\"?>\x81", none},
      {"UTF-16 declared without a mark", "<?xml version=\"1.0\" encoding=\"UTF-16\"?><a/>", none},
      {"UTF-8 mark, Latin-1 declared", "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a/>", none},
      {"UTF-16 mark, Latin-1 declared",
       std::string("\xFF\xFE<\0?\0x\0m\0l\0 \0e\0n\0c\0o\0d\0i\0n\0g\0=\0'\0l\0a\0t\0i\0n\0" "1\0'\0?\0>\0", 48), none},
      {"UTF-16 LE mark, UTF-16BE declared",
       std::string("\xFF\xFE<\0?\0x\0m\0l\0 \0e\0n\0c\0o\0d\0i\0n\0g\0=\0'\0U\0T\0F\0-\0" "1\0" "6\0B\0E\0'\0?\0>\0", 52),
       none},
      {"odd UTF-16", std::string("\xFF\xFE<\0a", 5), none},
      {"lone low surrogate", std::string("\xFF\xFE\x00\xDC", 4), none},
      {"lone high surrogate", std::string("\xFF\xFE\x00\xD8<\0", 6), none},
      {"broken declaration", "<?xml version=\"1.0\" encoding=latin1?><a/>", none},
      {"declaration without end", "<?xml version=\"1.0\" encoding=\"latin1\"", none},
  };
  // EXPECT lets the remaining cases run after a failure, and the label tells which one it was.
  for (const auto& c : cases) EXPECT_EQ(platform::DecodeXmlBytes(c.bytes), c.text) << c.what;
}

}  // namespace
