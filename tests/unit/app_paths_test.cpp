/*
 * Checks how the program's folder is derived from the path of its executable, and which folders
 * are refused before they reach a command line. Blanks and characters special to cmd are looked
 * for by two separate functions, each with its own message, and both messages are compared word
 * for word.
 */
#include "host/app_paths.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

TEST(AppDir, IsTheProgramFolderWithOneTrailingBackslash) {
  const struct {
    const wchar_t* exe;
    const wchar_t* dir;
  } cases[] = {
      {L"C:\\Tools\\App\\zhfWinMediforge.exe", L"C:\\Tools\\App\\"},
      {L"C:\\zhfWinMediforge.exe", L"C:\\"},
      {L"\\\\server\\share\\zhf\\zhfWinMediforge.exe", L"\\\\server\\share\\zhf\\"},
      {L"C:\\My Tools\\zhfWinMediforge.exe", L"C:\\My Tools\\"},
  };
  for (const auto& c : cases) EXPECT_EQ(host::AppDirFromExePath(c.exe), c.dir) << c.exe;
}

// The function adds a backslash only when the last character is not one already. Empty text has no
// last character and becomes a single backslash.
TEST(AppDir, TrailingBackslashIsAddedOnce) {
  EXPECT_EQ(host::IncludeTrailingBackslash(L"C:\\Win10"), L"C:\\Win10\\");
  EXPECT_EQ(host::IncludeTrailingBackslash(L"C:\\Win10\\"), L"C:\\Win10\\");
  EXPECT_EQ(host::IncludeTrailingBackslash(L""), L"\\");
}

TEST(AppDir, BlankAnywhereInThePathIsFound) {
  EXPECT_TRUE(host::ContainsBlank(L"C:\\My Tools\\"));
  EXPECT_TRUE(host::ContainsBlank(L"C:\\Tools\\ "));
  EXPECT_FALSE(host::ContainsBlank(L"C:\\zhfWinMediforge\\"));
}

TEST(AppDir, CharactersThatChangeAnUnquotedCommandLineAreFound) {
  // Each character that changes how cmd splits or runs an unquoted path, in the middle and
  // at the end of a folder name.
  for (const wchar_t c : std::wstring_view(L"&^%|<>(),;=!")) {
    for (const std::wstring& path : {L"C:\\a" + std::wstring(1, c) + L"b\\", L"C:\\Tools\\x" + std::wstring(1, c) + L"\\"})
      EXPECT_TRUE(host::ContainsCommandCharacter(path)) << testing::PrintToString(path);
  }
  // Signs that look unusual but leave an unquoted path whole must pass, as must a network path
  // with a $ share.
  for (const wchar_t* path : {L"C:\\zhfWinMediforge\\", L"C:\\Werkzeug-1_\x00fc.neu+alt#2@x~\\", L"\\\\srv\\share$\\"})
    EXPECT_FALSE(host::ContainsCommandCharacter(path)) << testing::PrintToString(path);
  // The message names the same twelve characters as the loop above, so a change to the set has to
  // be made in both.
  EXPECT_STREQ(host::kCommandCharacterPathMessage,
               L"Der Pfad enthält ungültige Zeichen (& ^ % | < > ( ) , ; = !). Bitte Kopieren Sie das Tool in ein "
               L"Verzeichnis wie \"C:\\zhfWinMediforge\". Abbruch.");
}

TEST(AppDir, BlankPathMessageIsTheStoredText) {
  EXPECT_STREQ(host::kBlankPathMessage,
               L"Der Pfad enthält Leerzeichen. Bitte Kopieren Sie das Tool in ein Verzeichnis wie "
               L"\"C:\\zhfWinMediforge\". Abbruch.");
}

}  // namespace
