// Any bytes as a WIM file are read without a fault: the reader asks only for the header and
// the description (only the header of a later part of a split set), stays inside the file,
// and gives images only when they are as many as the header says, at most 256, numbered 1
// to n; every image gives a row of seven cells. The first byte chooses whether the input is
// the whole file, or the description behind a header that points at it (so the XML reader
// is reached at once), in UTF-16 with its mark or as the bytes stand, with a header that
// says 0 to 3 images and, with bit 4, that the file is a second part.
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "media/wim_description.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t mode = data[0];
  std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::string file;
  if (mode & 1) {
    std::string description = (mode & 2) ? "\xFF\xFE" : "";
    if (mode & 2) {
      for (char c : input) {  // each byte as one UTF-16 unit, so tags come easily
        description.push_back(c);
        description.push_back('\0');
      }
    } else {
      description += input;
    }
    file.assign(media::kWimHeaderBytes, '\0');
    file.replace(0, 5, "MSWIM");
    file[8] = static_cast<char>(media::kWimHeaderBytes);
    for (int i = 0; i < 7; ++i) file[72 + i] = static_cast<char>(description.size() >> (8 * i));
    file[80] = static_cast<char>(media::kWimHeaderBytes);
    file[40] = static_cast<char>((mode & 0x10) ? 2 : 1);
    file[44] = static_cast<char>((mode >> 2) & 3);
    file += description;
  } else {
    file = input;
  }
  size_t reads = 0;
  const media::WimReading reading = media::ReadWimFile(
      [&](uint64_t offset, size_t length, std::string& out) {
        fuzz::Check(++reads <= 2, "more than the header and the description read");
        fuzz::Check(offset <= file.size() && length <= file.size() - offset, "a read beyond the file's end");
        fuzz::Check(length <= media::kMaxWimDescriptionBytes + media::kWimHeaderBytes, "a read over the limit");
        out = file.substr(static_cast<size_t>(offset), length);
        return true;
      },
      file.size());
  if (reading.verdict == media::WimVerdict::LaterPart) fuzz::Check(reads == 1, "a later part's description read");
  if (reading.verdict != media::WimVerdict::Read) {
    fuzz::Check(reading.images.empty(), "images of a refused file");
    fuzz::Check(!media::WimRefusalText(L"f", reading).empty(), "a refusal without its text");
    return 0;
  }
  fuzz::Check(reading.images.size() == reading.header.imageCount, "another number of images than the header's");
  fuzz::Check(reading.images.size() <= media::kMaxWimImages, "more than 256 images");
  std::vector<bool> seen(reading.images.size() + 1, false);
  for (const media::WimImage& image : reading.images) {
    size_t index = 0;
    for (wchar_t c : image.index) index = (c >= L'0' && c <= L'9' && index < 100000) ? index * 10 + (c - L'0') : ~0u;
    fuzz::Check(index >= 1 && index <= reading.images.size() && !seen[index], "an index outside 1 to n, or twice");
    seen[index] = true;
    fuzz::Check(media::WimImageRow(image).size() == 7, "a row without its seven cells");
  }
  return 0;
}
