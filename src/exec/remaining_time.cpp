#include "exec/remaining_time.h"

#include <algorithm>
#include <cmath>

namespace exec {
namespace {

constexpr double kQuietSeconds = 5;  // no estimate before this much time has passed
constexpr int kQuietPercent = 2;     // nor before this much progress
constexpr double kWeight = 0.25;     // share of a new rate in the smoothed one

}  // namespace

void RemainingTime::Reset() { *this = RemainingTime(); }

void RemainingTime::Update(double seconds, int percent) {
  percent = std::clamp(percent, 0, 100);
  if (percent_ < 0) {
    lastSeconds_ = seconds;
    lastPercent_ = percent;
  }
  percent_ = percent;
  seconds_ = seconds;
  if (seconds < kQuietSeconds || percent < kQuietPercent) return;
  if (!rate_) {
    rate_ = percent / seconds;  // the average so far is the first estimate of the rate
  } else if (seconds - lastSeconds_ >= 1 && percent > lastPercent_) {
    // The rate since the last step, blended in slowly so the estimate does not jump.
    const double recent = (percent - lastPercent_) / (seconds - lastSeconds_);
    *rate_ += kWeight * (recent - *rate_);
  } else {
    return;
  }
  lastSeconds_ = seconds;
  lastPercent_ = percent;
}

std::optional<double> RemainingTime::SecondsLeft() const {
  if (!rate_ || *rate_ <= 0 || percent_ >= 100 || percent_ < kQuietPercent || seconds_ < kQuietSeconds)
    return std::nullopt;
  return (100 - percent_) / *rate_;
}

std::wstring RemainingTime::Text() const {
  if (percent_ < 0) return L"";
  std::wstring text = std::to_wstring(percent_) + L" %";
  if (const auto left = SecondsLeft()) text += L" \u2013 " + RemainingText(*left);
  return text;
}

std::wstring RemainingText(double seconds) {
  if (seconds < 57.5) {
    const long fives = std::max(1L, std::lround(seconds / 5));  // "etwa": in steps of 5 seconds
    return L"noch etwa " + std::to_wstring(fives * 5) + L" s";
  }
  const long minutes = std::max(1L, std::lround(seconds / 60));
  return L"noch etwa " + std::to_wstring(minutes) + L" min";
}

}  // namespace exec
