/*
 * Checks the rule that turns each write of a period into what must happen to a timer: cancel it,
 * start it, both or neither. The rule holds a period and whether the timer runs, and the two can
 * differ: rest() stops the ticks but keeps the period. A write is compared with the held period,
 * so the same value changes nothing even while the timer rests. The tables run from creation
 * through single writes to sequences of writes and rests.
 */
#include "timer_rule.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using kit::TimerChange;
using kit::TimerRule;

TEST(TimerRule, StoredPeriodAboveZeroStartsAtCreation) {
  const struct {
    int32_t stored, held;
    bool starts;
  } cases[] = {{5, 5, true}, {1000, 1000, true}, {0, 0, false}, {-5, 0, false}};
  for (const auto& c : cases) {
    const TimerRule rule(c.stored);
    // A negative stored period is held as 0, so -5 reads back as 0 and does not start.
    EXPECT_EQ(rule.period(), c.held) << c.stored;
    EXPECT_EQ(rule.startsAtCreation(), c.starts) << c.stored;
  }
}

struct WriteCase {
  const char* name;
  int32_t stored;
  int32_t value;
  // The three values are whether a running timer is cancelled, whether one is started, and the
  // period held afterwards. Replacing 5 by 1 gives {true, true, 1}: the old timer goes and a new
  // one begins.
  TimerChange change;
};

TEST(TimerRule, WriteChangesOnlyForAnotherValue) {
  const WriteCase cases[] = {
      {"same value keeps the phase", 5, 5, {false, false, 5}},
      {"stopped stays stopped", 0, 0, {false, false, 0}},
      {"negative on a stopped timer is the same 0", 0, -3, {false, false, 0}},
      {"negative stops a running timer", 5, -3, {true, false, 0}},
      {"zero stops a running timer", 5, 0, {true, false, 0}},
      {"another period restarts", 5, 1, {true, true, 1}},
      {"a stopped timer starts", 0, 1000, {false, true, 1000}},
  };
  for (const WriteCase& c : cases) {
    TimerRule rule(c.stored);
    EXPECT_EQ(rule.write(c.value), c.change) << c.name;
    EXPECT_EQ(rule.period(), c.change.period) << c.name;
  }
}

TEST(TimerRule, KnockAndSwingSequenceOnTheSwingTimer) {
  // Stored 5, first tick stops it, a knock starts it at 1, a second knock mid-swing must
  // not restart it, the swing's end stops it.
  TimerRule rule(5);
  const std::vector<std::pair<int32_t, TimerChange>> steps = {
      {0, {true, false, 0}}, {1, {false, true, 1}}, {1, {false, false, 1}}, {0, {true, false, 0}}};
  // One rule goes through all four steps, so each result depends on the period left by the step
  // before: the second 1 meets a held 1 and reports no change.
  for (const auto& [value, change] : steps) EXPECT_EQ(rule.write(value), change) << value;
}

struct RestCase {
  const char* name;
  int32_t stored;
  bool rested;           // rest() before the write
  int32_t value;         // then written
  TimerChange change;    // what the write does
  // The period alone cannot tell this: a resting timer holds 5 and does not run.
  bool runningAfter;
};

TEST(TimerRule, RestKeepsThePeriodUntilAnotherIsWritten) {
  const RestCase cases[] = {
      {"a running timer's same value", 5, false, 5, {false, false, 5}, true},
      {"a resting timer's same value keeps it resting", 5, true, 5, {false, false, 5}, false},
      {"zero on a resting timer has nothing to cancel", 5, true, 0, {false, false, 0}, false},
      {"another period wakes a resting timer", 5, true, 1, {false, true, 1}, true},
      {"zero on a running timer cancels it", 5, false, 0, {true, false, 0}, false},
  };
  for (const RestCase& c : cases) {
    TimerRule rule(c.stored);
    if (c.rested) {
      EXPECT_EQ(rule.rest(), (TimerChange{true, false, c.stored})) << c.name;
      EXPECT_EQ(rule.period(), c.stored) << c.name;
      EXPECT_FALSE(rule.running()) << c.name;
    }
    EXPECT_EQ(rule.write(c.value), c.change) << c.name;
    EXPECT_EQ(rule.period(), c.change.period) << c.name;
    EXPECT_EQ(rule.running(), c.runningAfter) << c.name;
  }
}

TEST(TimerRule, OnlyARunningTimerHasATickToStop) {
  TimerRule stopped(0);
  EXPECT_EQ(stopped.rest(), (TimerChange{false, false, 0}));
  TimerRule resting(5);
  resting.rest();
  EXPECT_EQ(resting.rest(), (TimerChange{false, false, 5}));
  // After waking it rests again like any running timer.
  resting.write(0);
  // The write of 0 before this is what lets 5 wake the timer. Written straight over the held 5 it
  // would be the same value, and the timer would stay resting.
  resting.write(5);
  EXPECT_TRUE(resting.running());
  EXPECT_EQ(resting.rest(), (TimerChange{true, false, 5}));
}

}  // namespace
