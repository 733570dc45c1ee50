// Any bytes as a WIM file are read without a fault: the reader asks only for the header and
// the description, stays inside the file, and every image gives a row of seven cells. The
// first byte chooses whether the input is the whole file, or the description behind a
// header that points at it (so the XML reader is reached at once), in UTF-16 with its mark
// or as the bytes stand.
#include <string>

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
    file += description;
  } else {
    file = input;
  }
  size_t reads = 0;
  const auto images = media::ReadWimImages(
      [&](uint64_t offset, size_t length, std::string& out) {
        fuzz::Check(++reads <= 2, "more than the header and the description read");
        fuzz::Check(offset <= file.size() && length <= file.size() - offset, "a read beyond the file's end");
        fuzz::Check(length <= media::kMaxWimDescriptionBytes + media::kWimHeaderBytes, "a read over the limit");
        out = file.substr(static_cast<size_t>(offset), length);
        return true;
      },
      file.size());
  if (images)
    for (const media::WimImage& image : *images)
      fuzz::Check(media::WimImageRow(image).size() == 7, "a row without its seven cells");
  return 0;
}
