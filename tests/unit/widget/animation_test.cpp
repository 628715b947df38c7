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

const Calls kRestTick = {"angle(Stick)", "setPeriod(Swing,0)", "setAngle(Stick,-50)",
                         "updateCache", "setPeriod(Float,5)"};
const Calls kHiddenFloatTick = {"transparency(PlusOne)", "setTransparency(PlusOne,0)",
                                "updateCache"};

class AnimationTest : public ::testing::Test {
 protected:
  // Past start-up's first swing tick: the stick at rest, then one knock.
  void knockFromRest() {
    widget.swingTick();
    widget.knock();
    form.clearLogs();
  }
  // Swing ticks until the swing timer stops; the angle after each.
  std::vector<int32_t> swingToTheEnd() {
    std::vector<int32_t> angles;
    while (form.heldPeriod(TimerName::Swing) != 0 && angles.size() < 10) {
      widget.swingTick();
      angles.push_back(form.control(ControlName::Stick).angle);
    }
    return angles;
  }

  RecordingForm form;
  MeritWidget widget{form};
};

TEST_F(AnimationTest, FirstSwingTickAtStartUpPutsTheStickToRest) {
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
  widget.swingTick();
  EXPECT_EQ(form.calls, (Calls{"angle(Stick)", "updateCache", "angle(Stick)",
                               "setAngle(Stick,-40)", "updateCache"}));
  form.clearLogs();
  EXPECT_EQ(swingToTheEnd(), (std::vector<int32_t>{-30, -20, -50}));
  const Calls lastTick(form.calls.end() - static_cast<std::ptrdiff_t>(kRestTick.size()),
                       form.calls.end());
  EXPECT_EQ(lastTick, kRestTick);
  EXPECT_EQ(form.timerChanges, (Calls{"cancel(Swing)", "start(Float,5)"}));
}

TEST_F(AnimationTest, FloatFadesAndRisesThenKeepsWritingZero) {
  knockFromRest();
  swingToTheEnd();
  std::vector<std::pair<int32_t, int32_t>> steps;  // transparency, top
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
  EXPECT_EQ(form.control(ControlName::PlusOne).top, 56);
  widget.knock();
  EXPECT_EQ(form.control(ControlName::PlusOne).transparency, 255);
  EXPECT_EQ(form.control(ControlName::PlusOne).top, 72);
}

TEST_F(AnimationTest, OpacityAtOrBelowTwentyHidesWithoutLifting) {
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
  EXPECT_EQ(form.calls, (Calls{"transparency(PlusOne)", "transparency(PlusOne)",
                               "setTransparency(PlusOne,6)", "top(PlusOne)",
                               "setTop(PlusOne,71)", "updateCache"}));
}

TEST_F(AnimationTest, KnockDuringASwingLeavesTheStickAndTheSwingTimer) {
  knockFromRest();
  widget.swingTick();
  widget.swingTick();
  form.control(ControlName::PlusOne).top = 60;
  form.clearLogs();
  widget.knock();
  EXPECT_EQ(form.control(ControlName::Stick).angle, -30);
  EXPECT_TRUE(form.timerChanges.empty());  // swing at 1 and float at 0 already
  EXPECT_EQ(form.control(ControlName::PlusOne).transparency, 255);
  EXPECT_EQ(form.control(ControlName::PlusOne).top, 72);
  EXPECT_EQ(swingToTheEnd(), (std::vector<int32_t>{-20, -50}));
  EXPECT_EQ(form.heldPeriod(TimerName::Float), 5);
}

}  // namespace
}  // namespace merit
