#pragma once
// The order in which a reader meets the controls of one window: row by row from the top,
// left to right within a row. A control joins a row when its vertical middle lies within the
// height of the row's first (topmost) control, as a label beside a taller field does.
#include <cstddef>
#include <vector>

namespace ui {

struct Box {
  int x = 0, y = 0, w = 0, h = 0;
};

// Indexes into boxes, in reading order. Equal places keep their given order.
std::vector<size_t> ReadingOrder(const std::vector<Box>& boxes);

}  // namespace ui
