#pragma once
// Names in the image: UTF-8 text from the source, ISO 9660 level-4 identifiers, and the
// OSTA compressed Unicode of the UDF tree.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "isowriter/bytes.h"
#include "writer_common/text.h"

namespace isowriter {

// UTF-8 and upper case live with what both writers share.
using writer::CutUtf8;
using writer::DecodeUtf8;
using writer::EncodeUtf8;
using writer::UpperCase;
using writer::UpperCaseUtf8;
using writer::Utf16ToUtf8;
using writer::Utf8ToUtf16;

// Level-4 identifiers for the entries of one directory, in the order of `names`: each
// name, in upper case when asked, control characters as "_", cut to its own limit, then made
// unique by a "~N" before the extension where this made two equal. Identifiers the
// directory's order cannot tell apart (name and extension padded with blanks) count as equal.
struct NameRequest {
  std::string_view name;  // UTF-8, as on the source; must outlive the call
  std::size_t maxBytes;  // longest identifier that fits the entry's directory record
};
std::vector<std::string> LevelFourIdentifiers(const std::vector<NameRequest>& requests, bool upperCase);
// The same in two steps, for a folder too large to copy its names: each name's candidate,
// then the candidates (as requests) that must be numbered, with their new identifiers, by
// rising index.
std::string LevelFourCandidate(std::string_view name, std::size_t maxBytes, bool upperCase);
std::vector<std::pair<std::size_t, std::string>> NumberEqualIdentifiers(const std::vector<NameRequest>& candidates);

// Orders identifiers as a directory must: by name, then by extension (after the first dot),
// byte by byte, the shorter of each padded with blanks.
bool IdentifierLess(std::string_view a, std::string_view b);

// OSTA compressed Unicode: the compression id 8 and one byte a character when every
// character is below U+0100, else 16 and UTF-16 big-endian.
Bytes OstaCompressed(std::u32string_view text);
// A fixed-width dstring field: the compressed text, cut to fit whole characters, then zero
// bytes, and its used length in the last byte. Empty text leaves the field all zero.
void WriteDstring(Record record, std::size_t at, std::size_t width, std::u32string_view text);

}  // namespace isowriter
