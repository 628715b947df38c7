#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "merit_widget.h"
#include "recording_form.h"

namespace merit {
namespace {

using testing::RecordingForm;
using Calls = std::vector<std::string>;

TEST(Knock, RunsItsStepsInOrder) {
  RecordingForm form;
  MeritWidget widget(form);
  widget.knock();
  EXPECT_EQ(form.calls, (Calls{
                            "programDirectory",
                            "sound(close 木鱼)",
                            R"(sound(open "C:\Program Files\Sandalby\木鱼.mp3" alias 木鱼))",
                            "sound(play 木鱼)",
                            "setTitle(Counter,今日功德：1)",
                            "setTransparency(PlusOne,255)",
                            "setTop(PlusOne,72)",
                            "setPeriod(Swing,1)",
                            "setPeriod(Float,0)",
                            "updateCache",
                        }));
  // Both animation timers were stored running at 5.
  EXPECT_EQ(form.timerChanges, (Calls{"cancel(Swing)", "start(Swing,1)", "cancel(Float)"}));
  EXPECT_EQ(widget.state().meritCount, 1);
}

TEST(Knock, CounterShowsTheTrueCount) {
  RecordingForm form;
  MeritWidget widget(form);
  EXPECT_EQ(testing::utf8(form.control(ControlName::Counter).title), "今日功德：");
  const std::vector<std::pair<int, std::string>> expected = {
      {1, "今日功德：1"}, {2, "今日功德：2"}, {42, "今日功德：42"}};
  int knocks = 0;
  for (const auto& [after, text] : expected) {
    while (knocks < after) {
      widget.knock();
      ++knocks;
    }
    EXPECT_EQ(testing::utf8(form.control(ControlName::Counter).title), text);
    EXPECT_EQ(widget.state().meritCount, after);
  }
}

TEST(Knock, CountWrapsAroundAfterTheLargestInt32) {
  RecordingForm form;
  MeritWidget widget(form, {std::numeric_limits<int32_t>::max() - 1});
  const char* const texts[] = {"今日功德：2147483647", "今日功德：-2147483648",
                               "今日功德：-2147483647"};
  for (const char* text : texts) {
    widget.knock();
    EXPECT_EQ(testing::utf8(form.control(ControlName::Counter).title), text);
  }
  EXPECT_EQ(widget.state().meritCount, std::numeric_limits<int32_t>::min() + 1);
}

TEST(Knock, ResetsTheFadedLabelButLeavesTheStick) {
  RecordingForm form;
  form.control(ControlName::PlusOne).transparency = 0;
  form.control(ControlName::PlusOne).top = 56;
  form.control(ControlName::Stick).angle = -30;
  MeritWidget widget(form);
  widget.knock();
  EXPECT_EQ(form.control(ControlName::PlusOne).transparency, 255);
  EXPECT_EQ(form.control(ControlName::PlusOne).top, 72);
  EXPECT_EQ(form.control(ControlName::Stick).angle, -30);
  EXPECT_EQ(form.heldPeriod(TimerName::Swing), 1);
  EXPECT_EQ(form.heldPeriod(TimerName::Float), 0);
}

TEST(Knock, EachKnockRestartsTheSoundUnderTheSameAlias) {
  RecordingForm form;
  MeritWidget widget(form);
  widget.knock();
  const Calls first(form.calls.begin(), form.calls.begin() + 4);
  form.clearLogs();
  widget.knock();
  const Calls second(form.calls.begin(), form.calls.begin() + 4);
  EXPECT_EQ(first, second);
  EXPECT_EQ(second[1], "sound(close 木鱼)");
}

TEST(Knock, WithoutTheSoundFileEverythingElseIsTheSame) {
  RecordingForm withSound, silent;
  silent.soundResults = {{u"close 木鱼", 263},
                         {u"open \"C:\\Program Files\\Sandalby\\木鱼.mp3\" alias 木鱼", 275},
                         {u"play 木鱼", 263}};
  MeritWidget a(withSound), b(silent);
  for (int i = 0; i < 3; ++i) {
    a.knock();
    b.knock();
  }
  EXPECT_EQ(silent.calls, withSound.calls);
  EXPECT_EQ(silent.timerChanges, withSound.timerChanges);
  EXPECT_EQ(b.state().meritCount, 3);
  EXPECT_EQ(silent.control(ControlName::Counter).title,
            withSound.control(ControlName::Counter).title);
}

}  // namespace
}  // namespace merit
