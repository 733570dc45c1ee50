/*
 * Checks how a window position is written as text and read back, when it may be used, and under
 * which names properties are stored. Parsing and judging are separate steps: ParsePos asks only
 * for four numbers, so extreme values pass it and must still go through PlacementUsable or
 * PlacementApplies.
 */
#include "app/placement.h"

#include <gtest/gtest.h>

#include <limits>

#include "app/stored_properties.h"

namespace {

TEST(Placement, PositionsAreFourCommaSeparatedNumbers) {
  EXPECT_EQ(app::FormatPos(-32000, -32000, -1, -1), L"-32000,-32000,-1,-1");
  EXPECT_EQ(app::FormatPos(10, 20, 846, 578), L"10,20,846,578");
  const auto parsed = app::ParsePos(L"10,20,846,578");
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ((*parsed)[0], 10);
  EXPECT_EQ((*parsed)[3], 578);
  EXPECT_EQ((*app::ParsePos(L"-8,-8,0,0"))[1], -8);
}

TEST(Placement, MalformedPositionsAreRejected) {
  // The form is strict: a blank after a comma, an empty field or a comma at the end makes the
  // whole text invalid.
  for (const wchar_t* text : {L"", L"1,2,3", L"1,2,3,4,5", L"1,,3,4", L"a,b,c,d", L"1, 2,3,4", L"1,2,3,4,"})
    EXPECT_FALSE(app::ParsePos(text).has_value()) << text;
}

TEST(Placement, AppliesOnlyAtSameResolutionWithPositiveWidthAndBothCornersOnAMonitor) {
  const app::PlacementRect good{10, 10, 846, 568};
  // Each false row breaks a single condition. The widths of the third and fourth are 10 - 10 = 0
  // and 5 - 10 = -5. Whether the corners lie on a monitor is passed in, so the result does not
  // depend on the screens of the machine running the test.
  const struct {
    int stored, current;
    app::PlacementRect rect;
    bool topLeft, bottomRight, applies;
  } cases[] = {
      {96, 96, good, true, true, true},
      {144, 96, good, true, true, false},
      {96, 96, {10, 10, 10, 568}, true, true, false},
      {96, 96, {10, 10, 5, 568}, true, true, false},
      {96, 96, good, false, true, false},
      {96, 96, good, true, false, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(app::PlacementApplies(c.stored, c.current, c.rect, c.topLeft, c.bottomRight), c.applies);
}

TEST(Placement, ExtremeNumbersAreNotAPlacement) {
  constexpr int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
  // From kMin to kMax the width is 4294967295, which an int cannot hold, and signed overflow is
  // undefined in C++. Other rows have a small size but lie far outside any desktop.
  const app::PlacementRect cases[] = {
      {kMin, 0, kMax, 500},  // the width overflows
      {0, 0, kMax, 500},
      {kMin, kMin, kMin + 10, kMin + 10},
      {0, kMax - 5, 800, kMax},
      {-2000000, 0, 800, 600},
  };
  for (const auto& rect : cases) {
    EXPECT_FALSE(app::PlacementUsable(rect)) << rect.left << "," << rect.top << "," << rect.right << "," << rect.bottom;
    EXPECT_FALSE(app::PlacementApplies(96, 96, rect, true, true));
  }
  // Negative coordinates are valid, because a monitor can lie to the left of the main one or above
  // it.
  EXPECT_TRUE(app::PlacementUsable({-1000, -20, 3000, 2000}));
  const auto parsed = app::ParsePos(L"-2147483648,0,2147483647,500");
  ASSERT_TRUE(parsed.has_value());
  EXPECT_FALSE(app::PlacementUsable({(*parsed)[0], (*parsed)[1], (*parsed)[2], (*parsed)[3]}));
}

TEST(StoredProperties, ValueNamesJoinComponentAndPropertyBelowForm1) {
  // The indices depend on the order of kStoredProperties; an entry inserted before them shifts
  // what these lines check.
  EXPECT_EQ(app::StoredValuePath(app::kStoredProperties[0]), L"Form1\\edtWIMFile_Text");
  EXPECT_EQ(app::StoredValuePath(app::kStoredProperties[2]), L"Form1\\RadioGroup1_ItemIndex");
  EXPECT_EQ(app::StoredValuePath(app::kStoredProperties[3]), L"Form1\\SV_Opened");
  EXPECT_EQ(app::StoredValuePath(app::kStoredProperties[9]), L"Form1\\edtTargetDirISO_Text");
  EXPECT_EQ(app::FormValuePath(L"RadioButton_Checked"), L"Form1\\RadioButton_Checked");
}

}  // namespace
