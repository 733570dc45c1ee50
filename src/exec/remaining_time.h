#pragma once
// The progress text of a running job: its percentage and, once the rate is known, about how
// long it still needs ("45 % – noch etwa 3 min").
#include <optional>
#include <string>

namespace exec {

class RemainingTime {
 public:
  // Starts a new job: nothing known yet.
  void Reset();
  // The job is at percent after the given seconds since it started.
  void Update(double seconds, int percent);
  // Empty before the first percentage.
  std::wstring Text() const;
  // The estimate in seconds; none in the first 5 seconds, before 2 % and at 100 %.
  std::optional<double> SecondsLeft() const;

 private:
  int percent_ = -1;
  double seconds_ = 0;
  double lastSeconds_ = 0;
  int lastPercent_ = 0;
  std::optional<double> rate_;  // percent per second, smoothed
};

// "noch etwa 3 min", or below one minute "noch etwa 40 s".
std::wstring RemainingText(double seconds);

}  // namespace exec
