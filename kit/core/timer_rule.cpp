/*
 * Works out whether the caller must cancel or start the real timer; only the rule's own state
 * changes here.
 */
#include "timer_rule.h"

#include <algorithm>

namespace kit {

TimerRule::TimerRule(int32_t storedPeriod)
    : period_(std::max(storedPeriod, int32_t{0})), startsAtCreation_(period_ > 0) {}

TimerChange TimerRule::write(int32_t value) {
  const int32_t next = std::max(value, int32_t{0});
  if (next == period_) return {false, false, period_};
  // Read before the state changes: a resting timer given a new period reports a start without a
  // cancel.
  const bool wasRunning = running();
  period_ = next;
  resting_ = false;
  return {wasRunning, next > 0, next};
}

TimerChange TimerRule::rest() {
  if (!running()) return {false, false, period_};
  resting_ = true;
  return {true, false, period_};
}

}  // namespace kit
