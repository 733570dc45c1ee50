#pragma once
// The images a WIM file holds (also a solid ESD file and the first part of a split set),
// read from its header and its XML description only, never from the rest of the file.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace media {

// The header's length, and the most the description may take.
inline constexpr size_t kWimHeaderBytes = 208;
inline constexpr uint64_t kMaxWimDescriptionBytes = 16ull << 20;

// Where the description lies in the file.
struct WimDescriptionPlace {
  uint64_t offset = 0;
  uint64_t size = 0;
};

// From the header's bytes and the file's size; nothing when the header is broken or the
// description is compressed, empty, larger than the limit or beyond the file's end.
std::optional<WimDescriptionPlace> LocateWimDescription(std::string_view header, uint64_t fileSize);

// One image, as the list of editions shows it.
struct WimImage {
  std::wstring index;
  std::wstring name;     // the display name where there is one
  std::wstring edition;  // WINDOWS/EDITIONID
  std::optional<unsigned> arch;  // WINDOWS/ARCH
  std::wstring language;         // the default language
  std::wstring build;            // MAJOR.MINOR.BUILD.SPBUILD
  std::optional<uint64_t> totalBytes;
};

// The images of a description (UTF-16LE with its byte order mark, root WIM); nothing when
// the text is not such XML.
std::optional<std::vector<WimImage>> ParseWimDescription(std::string_view bytes);

// Reads size bytes at offset into out; false when they cannot be read.
using ReadAt = std::function<bool(uint64_t offset, size_t size, std::string& out)>;
// Header, then description: nothing when either is unreadable.
std::optional<std::vector<WimImage>> ReadWimImages(const ReadAt& read, uint64_t fileSize);

// "x86", "ARM", "x64", "ARM64", another number as it stands, or empty text.
std::wstring ArchitectureText(std::optional<unsigned> arch);
// The cells of one row: Index, Name, Edition, Architektur, Sprache, Build, Größe.
std::vector<std::wstring> WimImageRow(const WimImage& image);

}  // namespace media
