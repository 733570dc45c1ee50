/*
 * Sorts indexes by top edge, cuts that list into rows, and sorts each row by left edge before
 * appending it to the result. The boxes themselves are not moved, and an empty input gives an
 * empty result.
 */
#include "ui/reading_order.h"

#include <algorithm>
#include <numeric>

namespace ui {

std::vector<size_t> ReadingOrder(const std::vector<Box>& boxes) {
  std::vector<size_t> byTop(boxes.size());
  std::iota(byTop.begin(), byTop.end(), size_t{0});
  std::stable_sort(byTop.begin(), byTop.end(), [&boxes](size_t a, size_t b) { return boxes[a].y < boxes[b].y; });
  std::vector<size_t> order;
  order.reserve(boxes.size());
  for (size_t start = 0; start < byTop.size();) {
    const Box& first = boxes[byTop[start]];
    // The row starts with one box, so the loop advances even for a height of zero. With a first
    // box at y 10, h 30 the limit is 80: y 18, h 16 gives 52 and joins, y 40, h 16 gives 96 and
    // starts the next row.
    size_t end = start + 1;
    // Twice the middle, to stay in whole numbers.
    while (end < byTop.size() && 2 * boxes[byTop[end]].y + boxes[byTop[end]].h < 2 * (first.y + first.h)) ++end;
    std::stable_sort(byTop.begin() + static_cast<std::ptrdiff_t>(start), byTop.begin() + static_cast<std::ptrdiff_t>(end),
                     [&boxes](size_t a, size_t b) { return boxes[a].x < boxes[b].x; });
    order.insert(order.end(), byTop.begin() + static_cast<std::ptrdiff_t>(start),
                 byTop.begin() + static_cast<std::ptrdiff_t>(end));
    start = end;
  }
  return order;
}

}  // namespace ui
