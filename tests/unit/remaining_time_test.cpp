/*
 * Gives the estimator pairs of seconds and percent and checks the text it shows, the seconds it
 * holds and how these are rounded. An estimate depends on the earlier updates, so each case uses a
 * new object and passes its steps in order of time.
 */
#include "exec/remaining_time.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

TEST(RemainingTimeTest, TextFollowsTheProgressOverTime) {
  // At a steady 1 % a second, 60 % left is 60 s, shown as 1 min. In the smoothed row the last step
  // alone runs at 0.2 % a second, which would make 84 % last 420 s, or 7 min; the slower steps
  // before it raise that to 8.
  const struct {
    const char* what;
    std::vector<std::pair<double, int>> steps;  // seconds, percent
    const wchar_t* text;
  } cases[] = {
      {"nothing yet", {}, L""},
      {"first seconds: percentage only", {{1, 10}, {4, 40}}, L"40 %"},
      {"below 2 %: percentage only", {{30, 1}}, L"1 %"},
      {"steady 1 % a second", {{10, 10}, {20, 20}, {30, 30}, {40, 40}}, L"40 % \u2013 noch etwa 1 min"},
      {"speeding up, smoothed", {{30, 5}, {60, 10}, {90, 16}}, L"16 % \u2013 noch etwa 8 min"},
      {"last seconds in steps of 5", {{90, 90}, {95, 95}}, L"95 % \u2013 noch etwa 5 s"},
      {"done: no estimate", {{10, 50}, {20, 100}}, L"100 %"},
      {"values beyond the range are clamped", {{10, 150}}, L"100 %"},
  };
  for (const auto& c : cases) {
    exec::RemainingTime remaining;
    for (const auto& [seconds, percent] : c.steps) remaining.Update(seconds, percent);
    EXPECT_EQ(remaining.Text(), c.text) << c.what;
  }
}

TEST(RemainingTimeTest, ASuddenBurstMovesTheEstimateOnlyPartly) {
  exec::RemainingTime remaining;
  for (int s = 10; s <= 100; s += 10) remaining.Update(s, s / 10);  // 0.1 % a second: 900 s left at 10 %
  // The dereference needs an estimate to exist, which the ten updates over 100 s provide.
  const double before = *remaining.SecondsLeft();
  remaining.Update(101, 20);  // ten times the work in one second
  const double after = *remaining.SecondsLeft();
  EXPECT_LT(after, before);
  EXPECT_GT(after, 20.0) << "not the burst's own rate of 10 % a second, which would say 8 s";
  remaining.Reset();
  EXPECT_EQ(remaining.Text(), L"");
}

TEST(RemainingTimeTest, RemainingTextRoundsToStepsAUserReads) {
  // Seconds go to the nearest 5, but not below 5: 12 gives 10 and 13 gives 15. 58 rounds to 60 and
  // so becomes 1 min. From there whole minutes count, 89 s giving 1 and 91 s giving 2, and long
  // times stay in minutes.
  const struct {
    double seconds;
    const wchar_t* text;
  } cases[] = {
      {0.4, L"noch etwa 5 s"}, {12, L"noch etwa 10 s"}, {13, L"noch etwa 15 s"}, {40, L"noch etwa 40 s"},
      {57, L"noch etwa 55 s"}, {58, L"noch etwa 1 min"}, {89, L"noch etwa 1 min"}, {91, L"noch etwa 2 min"},
      {180, L"noch etwa 3 min"}, {7200, L"noch etwa 120 min"},
  };
  for (const auto& c : cases) EXPECT_EQ(exec::RemainingText(c.seconds), c.text) << c.seconds;
}

}  // namespace
