#include "media/wim_description.h"

#include <charconv>

#include "platform/settings_document.h"
#include "platform/utf8.h"
#include "sysinfo/windows11_check.h"

namespace media {
namespace {

constexpr std::string_view kWimMagic{"MSWIM\0\0\0", 8};
constexpr size_t kHeaderSizeField = 8;
constexpr size_t kXmlResourceEntry = 72;
constexpr uint8_t kResourceCompressed = 0x04;

uint64_t LittleEndian(std::string_view bytes, size_t at, size_t count) {
  uint64_t value = 0;
  for (size_t i = count; i-- > 0;) value = (value << 8) | static_cast<uint8_t>(bytes[at + i]);
  return value;
}

std::optional<uint64_t> Number(const std::wstring& text) {
  std::string digits;
  for (wchar_t c : text) {
    if (c < L'0' || c > L'9') return std::nullopt;
    digits.push_back(static_cast<char>(c));
  }
  uint64_t value = 0;
  auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (digits.empty() || ec != std::errc() || p != digits.data() + digits.size()) return std::nullopt;
  return value;
}

std::wstring DefaultLanguage(const platform::XmlElement* languages) {
  if (!languages) return {};
  const std::wstring fallback = languages->ChildText(L"DEFAULT");
  if (!fallback.empty()) return fallback;
  return languages->ChildText(L"LANGUAGE");
}

std::wstring VersionText(const platform::XmlElement* version) {
  if (!version) return {};
  std::wstring text;
  for (const wchar_t* part : {L"MAJOR", L"MINOR", L"BUILD", L"SPBUILD"}) {
    const std::wstring value = version->ChildText(part);
    if (!text.empty()) text += L".";
    text += value.empty() ? L"0" : value;
  }
  return text;
}

WimImage ImageOf(const platform::XmlElement& image) {
  WimImage row;
  row.index = image.Attribute(L"INDEX").value_or(L"");
  row.name = image.ChildText(L"DISPLAYNAME");
  if (row.name.empty()) row.name = image.ChildText(L"NAME");
  row.totalBytes = Number(image.ChildText(L"TOTALBYTES"));
  if (const platform::XmlElement* windows = image.Child(L"WINDOWS")) {
    row.edition = windows->ChildText(L"EDITIONID");
    if (const auto arch = Number(windows->ChildText(L"ARCH")); arch && *arch <= 0xFFFF)
      row.arch = static_cast<unsigned>(*arch);
    row.language = DefaultLanguage(windows->Child(L"LANGUAGES"));
    row.build = VersionText(windows->Child(L"VERSION"));
  }
  return row;
}

}  // namespace

std::optional<WimDescriptionPlace> LocateWimDescription(std::string_view header, uint64_t fileSize) {
  if (header.size() < kWimHeaderBytes || fileSize < kWimHeaderBytes) return std::nullopt;
  if (header.substr(0, kWimMagic.size()) != kWimMagic) return std::nullopt;
  if (LittleEndian(header, kHeaderSizeField, 4) != kWimHeaderBytes) return std::nullopt;
  WimDescriptionPlace place;
  place.size = LittleEndian(header, kXmlResourceEntry, 7);
  const auto flags = static_cast<uint8_t>(header[kXmlResourceEntry + 7]);
  place.offset = LittleEndian(header, kXmlResourceEntry + 8, 8);
  if (flags & kResourceCompressed) return std::nullopt;
  if (place.size == 0 || place.size > kMaxWimDescriptionBytes) return std::nullopt;
  // Checked in this order, none of the sums can overflow.
  if (place.offset < kWimHeaderBytes || place.offset > fileSize || place.size > fileSize - place.offset)
    return std::nullopt;
  return place;
}

std::optional<std::vector<WimImage>> ParseWimDescription(std::string_view bytes) {
  if (bytes.size() < 2 || bytes[0] != '\xFF' || bytes[1] != '\xFE') return std::nullopt;  // UTF-16LE only
  const std::optional<platform::XmlElement> root = platform::ParseXml(bytes);
  if (!root || root->name != L"WIM") return std::nullopt;
  std::vector<WimImage> images;
  for (const platform::XmlElement& child : root->children)
    if (child.name == L"IMAGE") images.push_back(ImageOf(child));
  return images;
}

std::optional<std::vector<WimImage>> ReadWimImages(const ReadAt& read, uint64_t fileSize) {
  std::string header;
  if (fileSize < kWimHeaderBytes || !read(0, kWimHeaderBytes, header)) return std::nullopt;
  const std::optional<WimDescriptionPlace> place = LocateWimDescription(header, fileSize);
  if (!place) return std::nullopt;
  std::string description;
  if (!read(place->offset, static_cast<size_t>(place->size), description)) return std::nullopt;
  return ParseWimDescription(description);
}

std::wstring ArchitectureText(std::optional<unsigned> arch) {
  if (!arch) return {};
  switch (*arch) {
    case 0: return L"x86";
    case 5: return L"ARM";
    case 9: return L"x64";
    case 12: return L"ARM64";
    default: return std::to_wstring(*arch);
  }
}

std::vector<std::wstring> WimImageRow(const WimImage& image) {
  return {image.index,    image.name,  image.edition, ArchitectureText(image.arch), image.language,
          image.build,    image.totalBytes ? sysinfo::Gigabytes(*image.totalBytes) : std::wstring()};
}

}  // namespace media
