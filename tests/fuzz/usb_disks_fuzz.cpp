// The stick writer's listing, whatever it prints, gives only disks with sane numbers and
// letters and names without control characters; and the folder, the target and any label the
// page accepts come back as exactly one argument each of the writer's command line.
#include "fuzz_input.h"
#include "media/usb_disks.h"
#include "media/usb_stick_commands.h"
#include "windows_argv.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto values = fuzz::Values(data, size);
  const auto disks = media::ParseDiskList(values);
  for (const media::DiskFacts& disk : disks) {
    fuzz::Check(disk.number >= 0 && disk.number <= 9999, "a disk number outside 0..9999");
    for (wchar_t letter : disk.letters) fuzz::Check(letter >= L'A' && letter <= L'Z', "a drive letter outside A-Z");
    fuzz::Check(disk.vendorProduct.find(L'\t') == std::wstring::npos, "a tab in the name");
  }
  for (const media::OfferedDisk& disk : media::OfferDisks(disks, {L'C', L'D', L'E'}))
    fuzz::Check(disk.sizeBytes > 0 && !disk.name.empty(), "a disk without a medium or a name was offered");

  values.resize(3);
  for (std::wstring& v : values) std::erase(v, L'\0');
  const std::wstring& folder = values[0];
  const std::wstring& target = values[1];
  const std::wstring& label = values[2];
  if (!media::ValidVolumeLabel(label)) return 0;
  fuzz::Check(label.size() <= 11 && label.front() != L' ', "a label FAT cannot keep was accepted");
  const auto args = fuzz::SplitWindowsCommandLine(
      L"usbwriter.exe " + media::UsbWriterParameters({.gpt = true, .label = label, .verify = true}, folder, target, 7));
  fuzz::Check(args.size() == 10, "the folder, the target or the label is not one argument");
  fuzz::Check(args[1] == L"--scheme" && args[2] == L"gpt" && args[3] == L"--label" && args[5] == L"--verify" &&
                  args[6] == L"--size" && args[7] == L"7",
              "the options are not as given");
  fuzz::Check(args[8] == folder && args[9] == target, "the folder or the target changed on the way");
  return 0;
}
