// The period rule of one timer: a write of the period held changes nothing (a running timer
// keeps its phase); any other value cancels it and, when above 0, starts it again so that
// the first tick comes one new period later. Negative values count as 0 (stopped).
#pragma once

#include <cstdint>

namespace kit {

struct TimerChange {
  bool cancel = false;  // stop the running timer
  bool start = false;   // then start it with `period`
  int32_t period = 0;   // the period held after the write
  friend bool operator==(const TimerChange&, const TimerChange&) = default;
};

class TimerRule {
 public:
  explicit TimerRule(int32_t storedPeriod);

  int32_t period() const { return period_; }
  // A timer whose stored period is above 0 runs from its creation.
  bool startsAtCreation() const { return startsAtCreation_; }

  TimerChange write(int32_t value);

 private:
  int32_t period_;
  bool startsAtCreation_;
};

}  // namespace kit
