// The period rule of one timer: a write of the period held changes nothing (a running timer
// keeps its phase); any other value cancels it and, when above 0, starts it again so that
// the first tick comes one new period later. Negative values count as 0 (stopped).
// A timer may also rest: it keeps its period but stops ticking until another period is
// written, so a timer whose ticks have nothing left to do does not wake the program.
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

  // What was last written (or stored), resting or not.
  int32_t period() const { return period_; }
  // A timer whose stored period is above 0 runs from its creation.
  bool startsAtCreation() const { return startsAtCreation_; }
  // Ticking: a period above 0 and not resting.
  bool running() const { return period_ > 0 && !resting_; }

  TimerChange write(int32_t value);
  // Stops the ticks and keeps the period. Writing that same period changes nothing here
  // either (the timer goes on resting); any other value ends the rest under the rule above.
  TimerChange rest();

 private:
  int32_t period_;
  bool startsAtCreation_;
  bool resting_ = false;
};

}  // namespace kit
