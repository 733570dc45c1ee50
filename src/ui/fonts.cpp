#include "ui/fonts.h"

#include <map>
#include <mutex>
#include <string>
#include <tuple>

#include "ui/dpi.h"

namespace ui {

HFONT GetFont(const FontSpec& spec, UINT dpi) {
  using Key = std::tuple<std::wstring, int, bool, bool, UINT>;
  static std::map<Key, HFONT> cache;
  static std::mutex lock;
  std::lock_guard<std::mutex> guard(lock);
  const Key key{spec.face, spec.heightPx, spec.bold, spec.underline, dpi};
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  LOGFONTW lf{};
  lf.lfHeight = -Scale(spec.heightPx, dpi);
  lf.lfWeight = spec.bold ? FW_BOLD : FW_NORMAL;
  lf.lfUnderline = spec.underline ? TRUE : FALSE;
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfQuality = CLEARTYPE_QUALITY;
  wcsncpy_s(lf.lfFaceName, spec.face, _TRUNCATE);
  HFONT font = CreateFontIndirectW(&lf);
  cache.emplace(key, font);
  return font;
}

}  // namespace ui
