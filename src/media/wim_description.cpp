/*
 * Turns the header and XML description of a WIM file into a list of images, or into a verdict that
 * says why there is none. ReadWimFile leads the way through a read function given by the caller:
 * the header yields the description's place, then the description is read, parsed and held against
 * the header's image count. Images are handed out only when all these checks pass; otherwise the
 * reading keeps what was learnt so far, and WimRefusalText builds its message from it. No state is
 * kept between calls.
 */
#include "media/wim_description.h"

#include <charconv>

#include "platform/settings_document.h"
#include "platform/utf8.h"
#include "sysinfo/windows11_check.h"
#include "usbwriter/wim/wim_format.h"

namespace media {
namespace {

namespace wim = usbwriter::wim;
// Callers test a header's length against kWimHeaderBytes, while ParsedHeader takes
// wim::kHeaderBytes from it; were the two to differ, that test would no longer cover the bytes
// read.
static_assert(kWimHeaderBytes == wim::kHeaderBytes);

// The header's records from its first kWimHeaderBytes bytes (at least that many).
wim::Header ParsedHeader(std::string_view bytes) {
  return wim::ParseHeader(
      std::span<const uint8_t, wim::kHeaderBytes>(reinterpret_cast<const uint8_t*>(bytes.data()), wim::kHeaderBytes));
}

// Decimal digits only: a sign, a blank, empty text or a value beyond 64 bits gives nothing.
// Leading zeros are accepted, so "01" and "1" are the same number.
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

std::vector<std::wstring> Languages(const platform::XmlElement* languages) {
  std::vector<std::wstring> all;
  if (!languages) return all;
  for (const platform::XmlElement& c : languages->children)
    if (c.name == L"LANGUAGE" && !c.text.empty()) all.push_back(c.text);
  return all;
}

// Whether the images carry the INDEX values 1 to n, each once.
bool IndexesComplete(const std::vector<WimImage>& images) {
  // One slot more than there are images, so that the INDEX can be used directly; slot 0 stays
  // unused. As n images must hit n different slots from 1 to n, no gap can remain: with two
  // images, 1 and 3 fail on the range, 1 and 1 on the repeat.
  std::vector<bool> seen(images.size() + 1, false);
  for (const WimImage& image : images) {
    const auto index = Number(image.index);
    if (!index || *index == 0 || *index > images.size() || seen[*index]) return false;
    seen[*index] = true;
  }
  return true;
}

// A part without text counts as 0, which keeps the places fixed: 10, 0 and 26100 without SPBUILD
// give "10.0.26100.0". Without a VERSION element the text stays empty.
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
  row.name = image.ChildText(L"NAME");
  if (row.name.empty()) row.name = image.ChildText(L"DISPLAYNAME");
  row.totalBytes = Number(image.ChildText(L"TOTALBYTES"));
  if (const platform::XmlElement* windows = image.Child(L"WINDOWS")) {
    row.edition = windows->ChildText(L"EDITIONID");
    // The range is tested before the cast, which would otherwise cut a large number down to a
    // valid-looking one: 4294967296 would become 0 and show as x86.
    if (const auto arch = Number(windows->ChildText(L"ARCH")); arch && *arch <= 0xFFFF)
      row.arch = static_cast<unsigned>(*arch);
    row.language = DefaultLanguage(windows->Child(L"LANGUAGES"));
    row.languages = Languages(windows->Child(L"LANGUAGES"));
    row.build = VersionText(windows->Child(L"VERSION"));
  }
  return row;
}

}  // namespace

std::optional<WimDescriptionPlace> LocateWimDescription(std::string_view header, uint64_t fileSize) {
  if (header.size() < kWimHeaderBytes || fileSize < kWimHeaderBytes) return std::nullopt;
  const wim::Header parsed = ParsedHeader(header);
  if (parsed.tag != wim::kWimTag || parsed.headerSize != kWimHeaderBytes) return std::nullopt;
  const wim::ResourceHeader& xml = parsed.xmlData;
  // ParseWimDescription takes the stored bytes as text, with no unpacking in between.
  if (xml.flags & wim::resource_flag::kCompressed) return std::nullopt;
  // The limit bounds what ReadWimFile later asks for in one read, and lets it cast the size to
  // size_t without loss.
  if (xml.storedSize == 0 || xml.storedSize > kMaxWimDescriptionBytes) return std::nullopt;
  // Checked in this order, none of the sums can overflow.
  if (xml.offset < kWimHeaderBytes || xml.offset > fileSize || xml.storedSize > fileSize - xml.offset)
    return std::nullopt;
  return WimDescriptionPlace{xml.offset, xml.storedSize};
}

// A header that is too short gives the defaults, part 1 of 1 with no images, and no sign of
// failure; ReadWimFile therefore calls this only after LocateWimDescription has accepted the
// header.
WimHeaderFacts WimHeaderFactsOf(std::string_view header) {
  WimHeaderFacts facts;
  if (header.size() < kWimHeaderBytes) return facts;
  const wim::Header parsed = ParsedHeader(header);
  facts.part = parsed.partNumber;
  facts.parts = parsed.totalParts;
  facts.imageCount = parsed.imageCount;
  return facts;
}

std::optional<std::vector<WimImage>> ParseWimDescription(std::string_view bytes, bool* tooLarge) {
  if (tooLarge) *tooLarge = false;
  if (bytes.size() < 2 || bytes[0] != '\xFF' || bytes[1] != '\xFE') return std::nullopt;  // UTF-16LE only
  bool overLimit = false;
  const std::optional<platform::XmlElement> root = platform::ParseXml(bytes, kMaxWimDescriptionNodes, overLimit);
  // Passed on before the root is tested, because the caller needs it just when no images come
  // back.
  if (tooLarge) *tooLarge = overLimit;
  if (!root || root->name != L"WIM") return std::nullopt;
  std::vector<WimImage> images;
  for (const platform::XmlElement& child : root->children)
    if (child.name == L"IMAGE") images.push_back(ImageOf(child));
  return images;
}

WimReading ReadWimFile(const ReadAt& read, uint64_t fileSize) {
  WimReading reading;
  std::string header;
  // The verdict starts as NotReadable, so the early returns here need not set it.
  if (fileSize < kWimHeaderBytes || !read(0, kWimHeaderBytes, header)) return reading;
  const std::optional<WimDescriptionPlace> place = LocateWimDescription(header, fileSize);
  if (!place) return reading;
  reading.header = WimHeaderFactsOf(header);
  // Only the first part of a split set describes the images.
  if (reading.header.part != 1) {
    reading.verdict = WimVerdict::LaterPart;
    return reading;
  }
  // The header's own count is tested first, which spares reading and parsing a description that
  // would be refused anyway.
  if (reading.header.imageCount > kMaxWimImages) {
    reading.verdict = WimVerdict::TooManyImages;
    return reading;
  }
  std::string description;
  if (!read(place->offset, static_cast<size_t>(place->size), description)) return reading;
  bool tooLarge = false;
  auto images = ParseWimDescription(description, &tooLarge);
  if (!images) {
    reading.verdict = tooLarge ? WimVerdict::TooLarge : WimVerdict::NotReadable;
    return reading;
  }
  reading.described = images->size();
  // The order decides which reason is reported: a header count of 3 with images 1 and 2 described
  // is CountDiffers, although the INDEX values have no gap.
  if (images->size() > kMaxWimImages) reading.verdict = WimVerdict::TooManyImages;
  else if (images->size() != reading.header.imageCount) reading.verdict = WimVerdict::CountDiffers;
  else if (!IndexesComplete(*images)) reading.verdict = WimVerdict::IndexGaps;
  else reading.verdict = WimVerdict::Read;
  if (reading.verdict == WimVerdict::Read) reading.images = std::move(*images);
  return reading;
}

std::wstring WimRefusalText(const std::wstring& file, const WimReading& reading) {
  const std::wstring start = L"Die Datei " + file;
  switch (reading.verdict) {
    // These two leave the switch for the general sentence at the end.
    case WimVerdict::Read:
    case WimVerdict::NotReadable: break;
    case WimVerdict::LaterPart:
      return start + L" ist Teil " + std::to_wstring(reading.header.part) + L" von " +
             std::to_wstring(reading.header.parts) +
             L" eines geteilten Abbilds. Die Editionen stehen nur im ersten Teil (install.swm).";
    case WimVerdict::TooLarge:
      return start + L" wird nicht gelesen: Ihre Beschreibung der Abbilder hat mehr als " +
             std::to_wstring(kMaxWimDescriptionNodes) + L" Elemente und Attribute.";
    case WimVerdict::TooManyImages:
      return start + L" wird nicht gelesen: Sie nennt mehr als " + std::to_wstring(kMaxWimImages) + L" Abbilder.";
    case WimVerdict::CountDiffers:
      return start + L" wird nicht gelesen: Ihr Kopf nennt " + std::to_wstring(reading.header.imageCount) +
             L" Abbilder, ihre Beschreibung " + std::to_wstring(reading.described) + L".";
    case WimVerdict::IndexGaps:
      return start + L" wird nicht gelesen: Die Nummern (INDEX) ihrer Abbilder sind nicht 1 bis " +
             std::to_wstring(reading.described) + L" ohne Lücken.";
  }
  return start + L" ist keine lesbare WIM-Datei.";
}

std::wstring ArchitectureText(std::optional<unsigned> arch) {
  if (!arch) return {};
  // The processor architecture numbers of Windows; others are shown as plain numbers.
  switch (*arch) {
    case 0: return L"x86";
    case 5: return L"ARM";
    case 9: return L"x64";
    case 12: return L"ARM64";
    default: return std::to_wstring(*arch);
  }
}

std::vector<std::wstring> WimImageRow(const WimImage& image) {
  std::wstring languages;
  for (const std::wstring& language : image.languages) languages += (languages.empty() ? L"" : L", ") + language;
  // Without any LANGUAGE text the default language still fills the cell.
  if (languages.empty()) languages = image.language;
  return {image.index,    image.name,  image.edition, ArchitectureText(image.arch), languages,
          image.build,    image.totalBytes ? sysinfo::Gigabytes(*image.totalBytes) : std::wstring()};
}

}  // namespace media
