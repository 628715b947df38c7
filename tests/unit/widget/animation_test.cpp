/*
 * Steps the widget's two animations by calling its ticks directly, so no real time passes. A knock
 * shows the label and starts the swing; the swing tick that brings the stick back to rest stops
 * the swing timer and sets the float timer going, whose ticks fade and raise the label until it is
 * hidden. The form logs what the widget asks for in calls, but only real effects on timers in
 * timerChanges, so a repeated period shows in the first and not the second. Tests clear both logs
 * before the step they examine.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "merit_widget.h"
#include "recording_form.h"

namespace merit {
namespace {

using testing::RecordingForm;
using Calls = std::vector<std::string>;

// The tick that ends a swing, in order: it reads the angle once, stops its own timer, puts the
// stick at -50 and only then sets the float's period.
const Calls kRestTick = {"angle(Stick)", "setPeriod(Swing,0)", "setAngle(Stick,-50)",
                         "updateCache", "setPeriod(Float,5)"};
// A tick on a hidden label still writes 0 and updates the cache, but neither reads nor moves the
// position.
const Calls kHiddenFloatTick = {"transparency(PlusOne)", "setTransparency(PlusOne,0)",
                                "updateCache"};

class AnimationTest : public ::testing::Test {
 protected:
  // Past start-up's first swing tick: the stick at rest, then one knock.
  void knockFromRest() {
    // The form starts with the stick at -20, so this tick is needed to bring it to -50 before the
    // knock.
    widget.swingTick();
    widget.knock();
    form.clearLogs();
  }
  // Swing ticks until the swing timer stops; the angle after each.
  std::vector<int32_t> swingToTheEnd() {
    std::vector<int32_t> angles;
    // The limit of 10 ends the loop if the swing timer is never stopped; a whole swing from rest
    // takes four ticks.
    while (form.heldPeriod(TimerName::Swing) != 0 && angles.size() < 10) {
      widget.swingTick();
      angles.push_back(form.control(ControlName::Stick).angle);
    }
    return angles;
  }

  // Must stay above the widget, which is built from it, because members are constructed in
  // declaration order.
  RecordingForm form;
  MeritWidget widget{form};
};

TEST_F(AnimationTest, FirstSwingTickAtStartUpPutsTheStickToRest) {
  // The starting angle is already the last one of a swing, which is why a single tick ends it.
  ASSERT_EQ(form.control(ControlName::Stick).angle, -20);
  widget.swingTick();
  EXPECT_EQ(form.calls, kRestTick);
  EXPECT_EQ(form.control(ControlName::Stick).angle, -50);
  // The float timer already runs at 5 and keeps its phase.
  EXPECT_EQ(form.timerChanges, Calls{"cancel(Swing)"});
}

TEST_F(AnimationTest, FloatTicksAtStartUpKeepTheLabelHidden) {
  for (int i = 0; i < 3; ++i) {
    form.clearLogs();
    widget.floatTick();
    EXPECT_EQ(form.calls, kHiddenFloatTick);
  }
  EXPECT_EQ(form.control(ControlName::PlusOne).top, 72);
}

TEST_F(AnimationTest, SwingGoesDownInTensThenBackToRestAndStartsTheFloat) {
  knockFromRest();
  // From -50 the first tick adds ten and gives -40. Unlike the tick that ends the swing, it
  // touches no timer.
  widget.swingTick();
  EXPECT_EQ(form.calls, (Calls{"angle(Stick)", "updateCache", "angle(Stick)",
                               "setAngle(Stick,-40)", "updateCache"}));
  form.clearLogs();
  EXPECT_EQ(swingToTheEnd(), (std::vector<int32_t>{-30, -20, -50}));
  // Three ticks have been logged since the clear, so the last one's calls are cut from the end by
  // the length of kRestTick.
  const Calls lastTick(form.calls.end() - static_cast<std::ptrdiff_t>(kRestTick.size()),
                       form.calls.end());
  EXPECT_EQ(lastTick, kRestTick);
  // The knock had set the float's period to 0, so here the same write of 5 really starts the
  // timer, which it did not do at start-up.
  EXPECT_EQ(form.timerChanges, (Calls{"cancel(Swing)", "start(Float,5)"}));
}

TEST_F(AnimationTest, FloatFadesAndRisesThenKeepsWritingZero) {
  knockFromRest();
  swingToTheEnd();
  std::vector<std::pair<int32_t, int32_t>> steps;  // transparency, top
  // Each tick takes 15 off and lifts the label by 1. After 16 ticks 255 is down to 15 and the top
  // is 72 - 16 = 56; the 17th writes 0 and leaves the top alone.
  for (int i = 0; i < 17; ++i) {
    widget.floatTick();
    steps.emplace_back(form.control(ControlName::PlusOne).transparency,
                       form.control(ControlName::PlusOne).top);
  }
  EXPECT_EQ(steps, (std::vector<std::pair<int32_t, int32_t>>{
                       {240, 71}, {225, 70}, {210, 69}, {195, 68}, {180, 67}, {165, 66},
                       {150, 65}, {135, 64}, {120, 63}, {105, 62}, {90, 61},  {75, 60},
                       {60, 59},  {45, 58},  {30, 57},  {15, 56},  {0, 56}}));
  for (int i = 0; i < 2; ++i) {
    form.clearLogs();
    widget.floatTick();
    EXPECT_EQ(form.calls, kHiddenFloatTick);
  }
  // The hidden label stays where it stopped; the next knock is what puts it back at 72.
  EXPECT_EQ(form.control(ControlName::PlusOne).top, 56);
  widget.knock();
  EXPECT_EQ(form.control(ControlName::PlusOne).transparency, 255);
  EXPECT_EQ(form.control(ControlName::PlusOne).top, 72);
}

TEST_F(AnimationTest, OpacityAtOrBelowTwentyHidesWithoutLifting) {
  // The limit applies to the value before the tick: 35 becomes 20 and still rises, while 20 goes
  // straight to 0 without moving.
  const struct {
    int32_t before, after, top;
  } cases[] = {{20, 0, 72}, {21, 6, 71}, {35, 20, 71}, {0, 0, 72}};
  for (const auto& c : cases) {
    form.control(ControlName::PlusOne).transparency = c.before;
    form.control(ControlName::PlusOne).top = 72;
    widget.floatTick();
    EXPECT_EQ(form.control(ControlName::PlusOne).transparency, c.after) << c.before;
    EXPECT_EQ(form.control(ControlName::PlusOne).top, c.top) << c.before;
  }
  form.control(ControlName::PlusOne).transparency = 21;
  form.clearLogs();
  widget.floatTick();
  // The position is read first so that the left edge, 168, is written back unchanged with the new
  // top.
  EXPECT_EQ(form.calls, (Calls{"transparency(PlusOne)", "transparency(PlusOne)",
                               "setTransparency(PlusOne,6)", "position(PlusOne)",
                               "setPosition(PlusOne,168,71)", "updateCache"}));
}

TEST_F(AnimationTest, KnockDuringASwingLeavesTheStickAndTheSwingTimer) {
  knockFromRest();
  widget.swingTick();
  widget.swingTick();
  // Moved away from 72 so that the check below proves the knock resets it.
  form.control(ControlName::PlusOne).top = 60;
  form.clearLogs();
  widget.knock();
  EXPECT_EQ(form.control(ControlName::Stick).angle, -30);
  EXPECT_TRUE(form.timerChanges.empty());  // swing at 1 and float at 0 already
  EXPECT_EQ(form.control(ControlName::PlusOne).transparency, 255);
  EXPECT_EQ(form.control(ControlName::PlusOne).top, 72);
  // The swing carries on from -30 to its usual end; the second knock neither restarts nor
  // lengthens it.
  EXPECT_EQ(swingToTheEnd(), (std::vector<int32_t>{-20, -50}));
  EXPECT_EQ(form.heldPeriod(TimerName::Float), 5);
}

// The float's rest: once its tick has hidden the label it stops ticking; the knock's and
// the swing end's writes of its period work as before and end the rest.
enum class Event { FloatTick, Knock, SwingEnd, KnockThenSwingEnd };

// One row gives the label and float timer before an event, then what must hold after it. Ticking
// and period are separate because a resting timer keeps its period of 5 without ticking, while a
// stopped one has period 0.
struct RestCase {
  const char* name;
  int32_t transparency;  // of the label before the event
  bool resting;          // the float timer before the event
  Event event;
  Calls floatChanges;    // what the float timer did
  bool tickingAfter;
  int32_t periodAfter;
  int32_t transparencyAfter;
};

TEST_F(AnimationTest, FloatRestsOnceTheLabelIsHiddenAndTheKnockWakesIt) {
  // A knock on a resting timer logs no change, yet it sets the held period to 0. The swing end's 5
  // is then a new period and starts the timer. Without the knock, 5 is written over 5 and the
  // timer goes on resting.
  const RestCase cases[] = {
      {"visible, running: a tick fades", 255, false, Event::FloatTick, {}, true, 5, 240},
      {"last visible step, running", 21, false, Event::FloatTick, {}, true, 5, 6},
      {"the tick that hides rests", 20, false, Event::FloatTick, {"rest(Float)"}, false, 5, 0},
      {"hidden at start-up, running", 0, false, Event::FloatTick, {"rest(Float)"}, false, 5, 0},
      {"a late tick while resting", 0, true, Event::FloatTick, {}, false, 5, 0},
      {"visible, running: a knock stops it", 120, false, Event::Knock, {"cancel(Float)"},
       false, 0, 255},
      {"hidden, resting: a knock", 0, true, Event::Knock, {}, false, 0, 255},
      {"visible, running: swing end keeps it", 120, false, Event::SwingEnd, {}, true, 5, 120},
      {"hidden, resting: swing end's same period", 0, true, Event::SwingEnd, {}, false, 5, 0},
      {"visible, running: knock and swing", 120, false, Event::KnockThenSwingEnd,
       {"cancel(Float)", "start(Float,5)"}, true, 5, 255},
      {"hidden, resting: knock and swing", 0, true, Event::KnockThenSwingEnd,
       {"start(Float,5)"}, true, 5, 255},
      {"visible, resting: knock and swing", 120, true, Event::KnockThenSwingEnd,
       {"start(Float,5)"}, true, 5, 255},
  };
  for (const RestCase& c : cases) {
    // A new form and widget for each row, so no timer state or label carries over from the row
    // before.
    RecordingForm caseForm;
    MeritWidget caseWidget(caseForm);
    caseWidget.swingTick();  // start-up's first swing tick: the stick at rest
    caseForm.control(ControlName::PlusOne).transparency = c.transparency;
    // Rested by hand and before the logs are cleared, so this rest is not counted among the
    // event's changes.
    if (c.resting) caseForm.restTimer(TimerName::Float);
    caseForm.clearLogs();
    switch (c.event) {
      case Event::FloatTick:
        caseWidget.floatTick();
        break;
      case Event::Knock:
        caseWidget.knock();
        break;
      case Event::SwingEnd:
        // The last angle of a swing, so the next swing tick is the one that ends it.
        caseForm.control(ControlName::Stick).angle = -20;
        caseWidget.swingTick();
        break;
      case Event::KnockThenSwingEnd:
        caseWidget.knock();
        while (caseForm.heldPeriod(TimerName::Swing) != 0) caseWidget.swingTick();
        break;
    }
    // The swing timer's own starts and stops are dropped, since the rows list only the float's.
    Calls floatChanges;
    for (const std::string& change : caseForm.timerChanges) {
      if (change.find("Float") != std::string::npos) floatChanges.push_back(change);
    }
    EXPECT_EQ(floatChanges, c.floatChanges) << c.name;
    EXPECT_EQ(caseForm.ticking(TimerName::Float), c.tickingAfter) << c.name;
    EXPECT_EQ(caseForm.heldPeriod(TimerName::Float), c.periodAfter) << c.name;
    EXPECT_EQ(caseForm.period(TimerName::Float), c.periodAfter) << c.name;
    EXPECT_EQ(caseForm.control(ControlName::PlusOne).transparency, c.transparencyAfter)
        << c.name;
  }
}

TEST_F(AnimationTest, AfterARestTheNextKnockFloatsExactlyAsTheFirst) {
  // Each knock's whole float: the calls of every tick until the timer rests.
  const auto knockAndFloat = [this] {
    // The swing has to run to its end before the float can tick, as the knock leaves the float
    // timer stopped.
    widget.knock();
    swingToTheEnd();
    form.clearLogs();
    int ticks = 0;
    // Runs until the timer rests, not until the label looks hidden, so the count includes the tick
    // that hides it. The limit of 100 covers a timer that never rests.
    while (form.ticking(TimerName::Float) && ticks < 100) {
      widget.floatTick();
      ++ticks;
    }
    EXPECT_EQ(form.timerChanges, Calls{"rest(Float)"});
    return std::make_pair(ticks, form.calls);
  };
  widget.swingTick();
  const auto first = knockAndFloat();
  EXPECT_EQ(first.first, 17);
  EXPECT_EQ(form.control(ControlName::PlusOne).top, 56);
  EXPECT_EQ(form.period(TimerName::Float), 5);
  // Compares the tick count and every logged call, so the second float must again start from 255
  // and 72 and rest after 17 ticks.
  EXPECT_EQ(knockAndFloat(), first);
  EXPECT_EQ(form.control(ControlName::PlusOne).top, 56);
}

}  // namespace
}  // namespace merit
