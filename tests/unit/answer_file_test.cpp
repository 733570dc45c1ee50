// The rules of the answer file that are not its XML (that is read by independent parsers in
// tests/answerfile): the account name, the architecture, and which file is the program's own.
#include "media/answer_file.h"

#include <gtest/gtest.h>

namespace {

TEST(AnswerFile, AccountNameRules) {
  const struct {
    std::wstring name;
    bool valid;
  } cases[] = {
      {L"Anna", true},
      {L"J\x00f6rg & S\x00f6hne", true},
      {L"O'Brien", true},
      {L"a", true},
      {L"12345678901234567890", true},
      {L"123456789012345678901", false},
      {L"", false},
      {L"...", false},
      {L" . ", false},
      {L"  ", false},
      {L".Anna.", true},
      {L"Anna Berg", true},
  };
  for (const auto& c : cases) EXPECT_EQ(media::ValidAccountName(c.name), c.valid) << '"' << c.name.size() << '"';
  for (wchar_t forbidden : std::wstring(L"\"/\\[]:;|=,+*?<>@")) {
    EXPECT_FALSE(media::ValidAccountName(std::wstring(L"an") + forbidden + L"na")) << static_cast<int>(forbidden);
    EXPECT_FALSE(media::ValidAccountName(std::wstring(1, forbidden)));
  }
}

media::WimImage Arch(std::optional<unsigned> arch) {
  media::WimImage image;
  image.arch = arch;
  return image;
}

TEST(AnswerFile, ArchitectureOfTheImages) {
  EXPECT_EQ(media::AnswerArchitecture({}), L"amd64");
  EXPECT_EQ(media::AnswerArchitecture({Arch(9), Arch(9)}), L"amd64");
  EXPECT_EQ(media::AnswerArchitecture({Arch(0)}), L"x86");
  EXPECT_EQ(media::AnswerArchitecture({Arch(12), Arch(12)}), L"arm64");
  EXPECT_EQ(media::AnswerArchitecture({Arch(12), Arch(9)}), L"amd64") << "images that disagree";
  EXPECT_EQ(media::AnswerArchitecture({Arch(0), Arch(std::nullopt)}), L"amd64");
  EXPECT_EQ(media::AnswerArchitecture({Arch(5)}), L"amd64") << "32-bit ARM has no component of its own here";
}

TEST(AnswerFile, OnlyItsOwnFilesAreTheProgramsOwn) {
  media::AnswerChoices choices;
  choices.skipPrivacy = true;
  const std::string own = media::BuildAnswerFile(choices, {}, L"amd64");
  EXPECT_TRUE(media::WrittenByThisProgram(own));
  EXPECT_FALSE(media::WrittenByThisProgram(""));
  EXPECT_FALSE(media::WrittenByThisProgram(own.substr(0, 60)));
  EXPECT_FALSE(media::WrittenByThisProgram(
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<unattend xmlns=\"urn:schemas-microsoft-com:unattend\"/>"));
  EXPECT_FALSE(media::WrittenByThisProgram("\xEF\xBB\xBF" + own)) << "another writer's byte-order mark";
}

}  // namespace
