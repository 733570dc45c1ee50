// The answer file's logic on the command line, for the independent parsers of the tests:
//   answer_file_cli <choices 0-31> <architecture> <account name> <input locale> <system locale>
//                   <user locale> <UI language> [<image languages, the default first, by commas>]
//     writes the answer file to standard output; with image languages, Setup's display
//     language is chosen from them and the note beside the box goes to standard error.
//   answer_file_cli name <UTF-16 code units in hexadecimal, four digits each>
//     prints "valid" or "refused" for the account name.
//   answer_file_cli own <file>
//     prints "own" when the file is the program's own, unchanged, else "foreign".
// Bit 0 removes the Windows 11 requirements, bit 1 the local account, bit 2 skips the
// privacy questions, bit 3 takes language and region, bit 4 prevents BitLocker.
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "media/answer_file.h"
#include "platform/utf8.h"

namespace {

std::vector<media::WimImage> ImagesWithLanguages(const std::wstring& list) {
  media::WimImage image;
  std::wstringstream in(list);
  for (std::wstring language; std::getline(in, language, L',');) image.languages.push_back(language);
  if (!image.languages.empty()) image.language = image.languages.front();
  return {image};
}

}  // namespace

int main(int argc, char** argv) {
  auto wide = [](const char* text) { return platform::FromUtf8(text); };
  if (argc == 3 && std::string(argv[1]) == "name") {
    std::wstring name;
    for (const std::string hex = argv[2]; name.size() * 4 < hex.size();)
      name.push_back(static_cast<wchar_t>(std::stoul(hex.substr(name.size() * 4, 4), nullptr, 16)));
    std::cout << (media::ValidAccountName(name) ? "valid" : "refused") << "\n";
    return 0;
  }
  if (argc == 3 && std::string(argv[1]) == "own") {
    std::ifstream in(argv[2], std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    std::cout << (media::WrittenByThisProgram(bytes.str()) ? "own" : "foreign") << "\n";
    return 0;
  }
  if (argc != 8 && argc != 9) {
    std::cerr << "usage: answer_file_cli <choices> <architecture> <name> <input> <system> <user> <ui> [<languages>]\n";
    return 2;
  }
  const int mask = std::stoi(argv[1]);
  media::AnswerChoices choices;
  choices.bypassRequirements = mask & 1;
  choices.localAccount = mask & 2;
  choices.skipPrivacy = mask & 4;
  choices.takeRegion = mask & 8;
  choices.preventBitLocker = mask & 16;
  choices.accountName = wide(argv[3]);
  media::RegionFacts region{wide(argv[4]), wide(argv[5]), wide(argv[6]), wide(argv[7])};
  if (argc == 9) {
    const media::UiLanguageChoice ui = media::ChooseUiLanguage(region.uiLanguage, ImagesWithLanguages(wide(argv[8])));
    std::cerr << platform::ToUtf8(media::UiLanguageNote(region.uiLanguage, ui));
    region.uiLanguage = ui.language;
  }
  std::cout << media::BuildAnswerFile(choices, region, wide(argv[2]));
  return 0;
}
