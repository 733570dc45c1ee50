/*
 * Computes a candidate index first, then one range check turns a step past either end into -1, so
 * the focus does not wrap round.
 */
#include "ui/item_keys.h"

namespace ui {

int MoveItemFocus(int current, int count, ItemKey key) {
  if (count <= 0) return -1;
  int next = current;
  switch (key) {
    case ItemKey::Up:
    // With no current item, moving back enters at the end: index 2 of 3.
    case ItemKey::Previous: next = current < 0 ? count - 1 : current - 1; break;
    case ItemKey::Down:
    case ItemKey::Next: next = current < 0 ? 0 : current + 1; break;
    case ItemKey::Home: next = 0; break;
    case ItemKey::End: next = count - 1; break;
    case ItemKey::Other: return -1;
  }
  if (next < 0 || next >= count || next == current) return -1;
  return next;
}

}  // namespace ui
