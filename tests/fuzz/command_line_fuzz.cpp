// Every value a user can type comes back as exactly one argument of toupper, mkisofs and
// DISM, split by the Windows rules.
#include "fuzz_input.h"
#include "imaging/imaging_commands.h"
#include "media/media_commands.h"
#include "platform/command_line.h"
#include "windows_argv.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto values = fuzz::Values(data, size);
  // With fewer than two 0 bytes in the input the missing values are empty; parts after the third
  // are dropped.
  values.resize(3);
  for (std::wstring& v : values) std::erase(v, L'\0');
  const std::wstring& folder = values[0];
  const std::wstring& second = values[1];
  const std::wstring& name = values[2];
  const std::wstring appDir = L"C:\\WinMedia\\";

  // The x takes the program's place, which Windows splits by other rules, so the value must arrive
  // at index 1, even when empty.
  const auto quoted = fuzz::SplitWindowsCommandLine(L"x " + platform::QuoteArgument(folder));
  fuzz::Check(quoted.size() == 2 && quoted[1] == folder, "a quoted value is not one argument");

  const auto toupper = fuzz::SplitWindowsCommandLine(media::ToupperCommand(appDir, folder));
  fuzz::Check(toupper.size() == 6 && toupper[5] == folder + L"\\*", "toupper: the folder is not one argument");

  for (bool folderSource : {true, false}) {
    const auto mkisofs = fuzz::SplitWindowsCommandLine(media::MkisofsCommand(appDir, folderSource, second, folder));
    // Counted from the end, so the number of options before -o does not matter; the size check
    // comes first to keep the index in range.
    fuzz::Check(mkisofs.size() >= 3 && mkisofs[mkisofs.size() - 3] == L"-o" &&
                    mkisofs[mkisofs.size() - 2] == second + L"\\Windows.iso" && mkisofs.back() == folder,
                "mkisofs: the ISO folder or the files folder is not one argument");
  }

  // The word schnell has to come out as /compress:fast and the letter E as /capturedir:E:.
  const auto dism =
      fuzz::SplitWindowsCommandLine(L"dism.exe" + imaging::DismCaptureParameters(second, L'E', name, L"schnell"));
  const std::vector<std::wstring> expected = {L"dism.exe",           L"/Capture-Image", L"/imagefile:" + second,
                                              L"/capturedir:E:",     L"/name:" + name,  L"/compress:fast"};
  // Comparing whole lists also catches an extra argument split off from a value.
  fuzz::Check(dism == expected, "DISM: the target or the name is not one argument");
  return 0;
}
