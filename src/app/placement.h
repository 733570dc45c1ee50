#pragma once
// The stored window placement: its text form and the rule for taking it back.
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace app {

struct PlacementRect {
  int left = 0, top = 0, right = 0, bottom = 0;
};

// "%d,%d,%d,%d"
std::wstring FormatPos(int a, int b, int c, int d);
std::optional<std::array<int, 4>> ParsePos(std::wstring_view text);

// Screen coordinates lie far inside this; a stored number beyond it is not a placement, and
// arithmetic on it could overflow.
inline constexpr int kPlacementLimit = 1000000;

// A rectangle with a positive width whose numbers all lie within the limit.
bool PlacementUsable(const PlacementRect& rect);

// The stored rectangle is applied only when it was saved at the current resolution, is usable
// and both corners lie on a connected monitor.
bool PlacementApplies(int storedPixelsPerInch, int currentPixelsPerInch, const PlacementRect& rect,
                      bool topLeftOnMonitor, bool bottomRightOnMonitor);

}  // namespace app
