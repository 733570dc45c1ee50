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

// The header's length, and the most the description may take. The header is read by the
// stick writer's WIM records (usbwriter/wim/wim_format.h), as the split reads it.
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

// What the header says of the file beside the description's place.
struct WimHeaderFacts {
  unsigned part = 1;   // of a split set; 1 for a whole file
  unsigned parts = 1;
  uint32_t imageCount = 0;
};
// From a header's bytes (at least kWimHeaderBytes of them).
WimHeaderFacts WimHeaderFactsOf(std::string_view header);

// The most images a file may hold, and the most elements and attributes its description
// may have (a real one has a few dozen per image).
inline constexpr uint32_t kMaxWimImages = 256;
inline constexpr size_t kMaxWimDescriptionNodes = 65536;

// One image, as the list of editions shows it.
struct WimImage {
  std::wstring index;
  std::wstring name;     // NAME, or the display name where there is no name
  std::wstring edition;  // WINDOWS/EDITIONID
  std::optional<unsigned> arch;  // WINDOWS/ARCH
  std::wstring language;         // the default language
  std::vector<std::wstring> languages;  // every language, in the description's order
  std::wstring build;            // MAJOR.MINOR.BUILD.SPBUILD
  std::optional<uint64_t> totalBytes;
};

// The images of a description (UTF-16LE with its byte order mark, root WIM); nothing when
// the text is not such XML or holds more than kMaxWimDescriptionNodes elements and
// attributes (then tooLarge is set, when given).
std::optional<std::vector<WimImage>> ParseWimDescription(std::string_view bytes, bool* tooLarge = nullptr);

// Reads size bytes at offset into out; false when they cannot be read.
using ReadAt = std::function<bool(uint64_t offset, size_t size, std::string& out)>;

// How a reading of a file ended.
enum class WimVerdict {
  Read,           // images holds the images
  NotReadable,    // no WIM file, or its header or description cannot be read
  LaterPart,      // a part other than the first of a split set
  TooLarge,       // more elements and attributes than any real description has
  TooManyImages,  // more than kMaxWimImages
  CountDiffers,   // the description holds another number of images than the header says
  IndexGaps,      // the INDEX values are not 1 to n, each once
};
struct WimReading {
  WimVerdict verdict = WimVerdict::NotReadable;
  std::vector<WimImage> images;
  WimHeaderFacts header;
  size_t described = 0;  // the images the description holds
};
// Header, then description; the description only when the header allows it.
WimReading ReadWimFile(const ReadAt& read, uint64_t fileSize);
// The error box's text for a reading of the file that ended in anything but Read.
std::wstring WimRefusalText(const std::wstring& file, const WimReading& reading);

// "x86", "ARM", "x64", "ARM64", another number as it stands, or empty text.
std::wstring ArchitectureText(std::optional<unsigned> arch);
// The cells of one row: Index, Name, Edition, Architektur, Sprache (every language), Build,
// Größe.
std::vector<std::wstring> WimImageRow(const WimImage& image);

}  // namespace media
