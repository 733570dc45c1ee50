// Writes the answer file for the choices given on the command line to standard output:
//   answer_file_cli <choices 0-31> <architecture> <account name> <input locale> <system locale>
//                   <user locale> <UI language>
// Bit 0 removes the Windows 11 requirements, bit 1 the local account, bit 2 skips the
// privacy questions, bit 3 takes language and region, bit 4 prevents BitLocker.
#include <iostream>
#include <string>

#include "media/answer_file.h"
#include "platform/utf8.h"

int main(int argc, char** argv) {
  if (argc != 8) {
    std::cerr << "usage: answer_file_cli <choices> <architecture> <name> <input> <system> <user> <ui>\n";
    return 2;
  }
  const int mask = std::stoi(argv[1]);
  auto wide = [](const char* text) { return platform::FromUtf8(text); };
  media::AnswerChoices choices;
  choices.bypassRequirements = mask & 1;
  choices.localAccount = mask & 2;
  choices.skipPrivacy = mask & 4;
  choices.takeRegion = mask & 8;
  choices.preventBitLocker = mask & 16;
  choices.accountName = wide(argv[3]);
  const media::RegionFacts region{wide(argv[4]), wide(argv[5]), wide(argv[6]), wide(argv[7])};
  std::cout << media::BuildAnswerFile(choices, region, wide(argv[2]));
  return 0;
}
