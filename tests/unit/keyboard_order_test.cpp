#include <gtest/gtest.h>

#include <vector>

#include "ui/item_keys.h"
#include "ui/reading_order.h"

namespace {

using ui::Box;
using ui::ItemKey;

TEST(ReadingOrder, RowsFromTheTopLeftToRightWithinARow) {
  // The page "1. Vorbereitungen": each radio button beside its taller field, then the target
  // field and the button below.
  const std::vector<Box> page = {
      {24, 71, 145, 17},   // 0 RadioButton1
      {183, 65, 386, 25},  // 1 JvDriveCombo1
      {24, 101, 145, 17},  // 2 RadioButton2
      {183, 96, 386, 27},  // 3 edtISOFolder
      {24, 134, 145, 17},  // 4 RadioButton3
      {183, 129, 386, 27}, // 5 edtFileFolder
      {24, 193, 545, 27},  // 6 edtTargetDirFiles
      {24, 231, 175, 41},  // 7 btnStart
  };
  EXPECT_EQ(ui::ReadingOrder(page), (std::vector<size_t>{0, 1, 2, 3, 4, 5, 6, 7}));
  // Given in any order, the same reading.
  const std::vector<Box> shuffled = {page[7], page[1], page[4], page[0], page[6], page[3], page[2], page[5]};
  EXPECT_EQ(ui::ReadingOrder(shuffled), (std::vector<size_t>{3, 1, 6, 5, 2, 7, 4, 0}));
  // A control whose middle lies below the first of the row starts a new row.
  EXPECT_EQ(ui::ReadingOrder({{300, 0, 50, 20}, {0, 10, 50, 20}}), (std::vector<size_t>{0, 1}));
  EXPECT_EQ(ui::ReadingOrder({{300, 0, 50, 20}, {0, 9, 50, 20}}), (std::vector<size_t>{1, 0}));
  EXPECT_TRUE(ui::ReadingOrder({}).empty());
}

TEST(ItemKeys, TheFocusMovesWithinTheItemsAndStopsAtTheEnds) {
  const struct {
    int current, count;
    ItemKey key;
    int next;
  } cases[] = {
      {0, 8, ItemKey::Down, 1},    {2, 8, ItemKey::Up, 1},      {7, 8, ItemKey::Down, -1},
      {0, 8, ItemKey::Up, -1},     {5, 8, ItemKey::Home, 0},    {2, 8, ItemKey::End, 7},
      {0, 8, ItemKey::Home, -1},   {7, 8, ItemKey::End, -1},    {3, 10, ItemKey::Next, 4},
      {9, 10, ItemKey::Next, -1},  {0, 10, ItemKey::Previous, -1}, {-1, 10, ItemKey::Next, 0},
      {-1, 10, ItemKey::Previous, 9}, {3, 8, ItemKey::Other, -1}, {0, 0, ItemKey::Down, -1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ui::MoveItemFocus(c.current, c.count, c.key), c.next) << c.current << " " << static_cast<int>(c.key);
}

}  // namespace
