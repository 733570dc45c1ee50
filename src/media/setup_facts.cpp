/*
 * Collects the user name, locales, input language and missing processor instructions from the
 * running Windows, asking each source on its own so that one failed call does not keep the other
 * facts from being filled.
 */
#include "media/setup_facts.h"

#include <windows.h>

#include <cstdio>

#include "sysinfo/windows11_facts.h"

namespace media {
namespace {

std::wstring LocaleName(LCID lcid) {
  wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
  return LCIDToLocaleName(lcid, name, LOCALE_NAME_MAX_LENGTH, 0) ? name : L"";
}

// "0407:00000407": the input language, then the keyboard layout.
std::wstring InputLocale() {
  wchar_t layout[KL_NAMELENGTH] = {};
  if (!GetKeyboardLayoutNameW(layout)) return L"";
  // The low word of the layout handle is the language, so 0x04070407 becomes "0407"; the mask also
  // keeps the text to four digits, which fit the buffer.
  const auto language = static_cast<unsigned>(reinterpret_cast<UINT_PTR>(GetKeyboardLayout(0)) & 0xFFFF);
  wchar_t text[8];
  std::swprintf(text, 8, L"%04X", language);
  return std::wstring(text) + L":" + layout;
}

}  // namespace

SetupFacts SystemSetupFacts::Read() {
  SetupFacts facts;
  wchar_t user[257] = {};
  DWORD length = 257;
  if (GetUserNameW(user, &length)) facts.userName = user;
  wchar_t locale[LOCALE_NAME_MAX_LENGTH] = {};
  if (GetUserDefaultLocaleName(locale, LOCALE_NAME_MAX_LENGTH)) facts.region.userLocale = locale;
  if (GetSystemDefaultLocaleName(locale, LOCALE_NAME_MAX_LENGTH)) facts.region.systemLocale = locale;
  facts.region.uiLanguage = LocaleName(MAKELCID(GetUserDefaultUILanguage(), SORT_DEFAULT));
  facts.region.inputLocale = InputLocale();
  const sysinfo::Reading<sysinfo::Instructions> instructions = sysinfo::ReadInstructions();
  // One missing instruction set is enough to set the flag; without a reading it keeps its default.
  if (instructions.value) facts.lacksSse42OrPopcnt = !instructions.value->sse42 || !instructions.value->popcnt;
  return facts;
}

}  // namespace media
