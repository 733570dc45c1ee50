#pragma once
// The text of an XML file from its bytes, in the encoding the file declares: UTF-8 (also
// when nothing is declared), UTF-16 with its byte order mark, US-ASCII, ISO-8859-1,
// ISO-8859-15 and Windows-1252, each under its usual names and aliases in any case.
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Nothing when the file declares another encoding, when its byte order mark and its
// declaration disagree, or when its bytes are not valid in its encoding: such a file cannot
// be read without losing letters.
std::optional<std::wstring> DecodeXmlBytes(std::string_view bytes);

}  // namespace platform
