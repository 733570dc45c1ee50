// The rules of the answer file that are not its XML (that is read by independent parsers in
// tests/answerfile): the account name, the architecture, and which file is the program's own.
#include "media/answer_file.h"

#include <gtest/gtest.h>

namespace {

// The length limit sits at 20: the row with 20 digits passes and the one with 21 fails. A name
// made up only of dots and blanks is refused, while dots around real letters are accepted.
// Characters outside the 16-bit range count as valid only as a full surrogate pair, so D83D DE00
// passes and a lone D800 does not.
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
      {L"Anna\tBerg", false},
      {L"Anna\nBerg", false},
      {L"100%", false},
      {L"Anna\xFFFE", false},
      {L"Anna\xD800", false},
      {L"Anna\xD83D\xDE00", true},
  };
  // A failure shows only the length of the name. Three rows have length 9, and the expected value
  // tells "Anna Berg" from the ones with a tab or a line feed.
  for (const auto& c : cases) EXPECT_EQ(media::ValidAccountName(c.name), c.valid) << '"' << c.name.size() << '"';
  // Each character is tried inside a name and as the whole name. The percent sign is not in this
  // list; the table above covers it.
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

// An architecture is taken from the images only when all of them carry the same known number. A
// single image with number 5 therefore also ends as ImagesDisagree with amd64, although nothing
// contradicts it.
TEST(AnswerFile, ArchitectureOfTheImagesAndWhyWhereTheyDoNotDecideIt) {
  using Because = media::AnswerArchitectureChoice::Because;
  const struct {
    const char* what;
    std::vector<media::WimImage> images;
    const wchar_t* architecture;
    Because because;
  } cases[] = {
      {"none read", {}, L"amd64", Because::NoImages},
      {"x64", {Arch(9), Arch(9)}, L"amd64", Because::ImagesAgree},
      {"x86", {Arch(0)}, L"x86", Because::ImagesAgree},
      {"ARM64", {Arch(12), Arch(12)}, L"arm64", Because::ImagesAgree},
      {"images that disagree", {Arch(12), Arch(9)}, L"amd64", Because::ImagesDisagree},
      {"one without", {Arch(0), Arch(std::nullopt)}, L"amd64", Because::ImagesDisagree},
      {"32-bit ARM has no component of its own here", {Arch(5)}, L"amd64", Because::ImagesDisagree},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const media::AnswerArchitectureChoice choice = media::AnswerArchitecture(c.images);
    EXPECT_EQ(choice.architecture, c.architecture);
    EXPECT_EQ(choice.because, c.because);
    // The note exists to explain a fallback, so it must be empty exactly when the images decided.
    EXPECT_EQ(media::ArchitectureNote(choice).empty(), c.because == Because::ImagesAgree);
  }
  EXPECT_EQ(media::ArchitectureNote(media::AnswerArchitecture({})),
            L"Architektur amd64, da keine Abbilder gelesen werden konnten.");
}

TEST(AnswerFile, OnlyItsOwnFilesAreTheProgramsOwn) {
  media::AnswerChoices choices;
  choices.skipPrivacy = true;
  const std::string own = media::BuildAnswerFile(choices, {}, L"amd64");
  EXPECT_TRUE(media::WrittenByThisProgram(own));
  EXPECT_FALSE(media::WrittenByThisProgram(""));
  // The beginning of a genuine file is not enough to be recognised.
  EXPECT_FALSE(media::WrittenByThisProgram(own.substr(0, 60)));
  EXPECT_FALSE(media::WrittenByThisProgram(
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<unattend xmlns=\"urn:schemas-microsoft-com:unattend\"/>"));
  EXPECT_FALSE(media::WrittenByThisProgram("\xEF\xBB\xBF" + own)) << "another writer's byte-order mark";
  std::string edited = own;
  // The new text has the same 17 characters but for one digit, so the length cannot give the edit
  // away. The built file must contain this element with the value 3, or replace throws
  // std::out_of_range.
  edited.replace(edited.find("<ProtectYourPC>3<"), 17, "<ProtectYourPC>1<");
  EXPECT_FALSE(media::WrittenByThisProgram(edited)) << "changed by hand";
}

}  // namespace
