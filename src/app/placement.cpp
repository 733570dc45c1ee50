/*
 * Turns four numbers into comma-separated text and back, and decides whether a stored window
 * rectangle may be used again. Parsing is strict and yields either all four numbers or nothing.
 * The monitor checks are made by the caller and passed in as flags.
 */
#include "app/placement.h"

#include <charconv>

namespace app {

std::wstring FormatPos(int a, int b, int c, int d) {
  return std::to_wstring(a) + L"," + std::to_wstring(b) + L"," + std::to_wstring(c) + L"," + std::to_wstring(d);
}

std::optional<std::array<int, 4>> ParsePos(std::wstring_view text) {
  std::array<int, 4> values{};
  size_t start = 0;
  for (size_t i = 0; i < values.size(); ++i) {
    const size_t cut = text.find(L',', start);
    // A comma must follow the first three numbers and none the last, so "1,2,3" and "1,2,3,4,5"
    // both fail.
    if ((cut == std::wstring_view::npos) != (i == values.size() - 1)) return std::nullopt;
    const std::wstring_view part = text.substr(start, cut == std::wstring_view::npos ? std::wstring_view::npos : cut - start);
    std::string digits;
    for (wchar_t c : part) {
      if (c > 0x7F) return std::nullopt;
      digits.push_back(static_cast<char>(c));
    }
    auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), values[i]);
    // Blanks, a plus sign, trailing characters and numbers too large for int are refused; a minus
    // sign is accepted.
    if (digits.empty() || ec != std::errc() || p != digits.data() + digits.size()) return std::nullopt;
    start = cut + 1;
  }
  return values;
}

bool PlacementUsable(const PlacementRect& rect) {
  for (int v : {rect.left, rect.top, rect.right, rect.bottom})
    if (v < -kPlacementLimit || v > kPlacementLimit) return false;
  return rect.right > rect.left;
}

bool PlacementApplies(int storedPixelsPerInch, int currentPixelsPerInch, const PlacementRect& rect,
                      bool topLeftOnMonitor, bool bottomRightOnMonitor) {
  return storedPixelsPerInch == currentPixelsPerInch && PlacementUsable(rect) && topLeftOnMonitor &&
         bottomRightOnMonitor;
}

}  // namespace app
