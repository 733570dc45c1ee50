/*
 * Creates a font on its first request and returns the cached handle afterwards, under a lock. The
 * cache owns the handles, so callers must not delete them.
 */
#include "ui/fonts.h"

#include <map>
#include <mutex>
#include <string>
#include <tuple>

#include "ui/dpi.h"

namespace ui {

HFONT GetFont(const FontSpec& font, UINT dpi) {
  using Key = std::tuple<std::wstring, int, bool, bool, UINT>;
  static std::map<Key, HFONT> cache;
  static std::mutex lock;
  std::lock_guard<std::mutex> guard(lock);
  const Key key{font.face, font.heightPx, font.bold, font.underline, dpi};
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  LOGFONTW lf{};
  // A negative height asks for character height without internal leading: 13 at 144 DPI becomes
  // -20.
  lf.lfHeight = -Scale(font.heightPx, dpi);
  lf.lfWeight = font.bold ? FW_BOLD : FW_NORMAL;
  lf.lfUnderline = font.underline ? TRUE : FALSE;
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfQuality = CLEARTYPE_QUALITY;
  wcsncpy_s(lf.lfFaceName, font.face, _TRUNCATE);
  HFONT made = CreateFontIndirectW(&lf);
  cache.emplace(key, made);
  return made;
}

}  // namespace ui
