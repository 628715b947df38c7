#include <gtest/gtest.h>

#include <algorithm>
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

// The calls that change something (reads left out), in order.
Calls changes(const Calls& calls) {
  Calls out;
  for (const std::string& c : calls) {
    if (c.rfind("set", 0) == 0 || c.rfind("play", 0) == 0 || c == "updateCache") out.push_back(c);
  }
  return out;
}

constexpr char kPlayRequest[] = R"(playKnockSound(C:\Program Files\Sandalby\木鱼.mp3))";

// The sound is asked for first, so it starts as early as it can; the drawing is brought up
// to date last, once every property has its new value. Between them the order shows
// nowhere, so only what the writes leave behind is looked at.
TEST(Knock, AsksForTheSoundFirstAndDrawsLast) {
  RecordingForm form;
  MeritWidget widget(form);
  widget.knock();
  Calls made = changes(form.calls);
  ASSERT_GE(made.size(), 2u);
  EXPECT_EQ(made.front(), kPlayRequest);
  EXPECT_EQ(made.back(), "updateCache");
  Calls between(made.begin() + 1, made.end() - 1);
  std::sort(between.begin(), between.end());
  EXPECT_EQ(between, (Calls{"setPeriod(Float,0)", "setPeriod(Swing,1)",
                            "setPosition(PlusOne,168,72)", "setTitle(Counter,今日功德：1)",
                            "setTransparency(PlusOne,255)"}));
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

TEST(Knock, EveryKnockAsksForTheSoundBesideTheProgram) {
  const struct {
    const char16_t* directory;
    const char* request;
  } cases[] = {
      {u"C:\\Program Files\\Sandalby", kPlayRequest},
      {u"C:", R"(playKnockSound(C:\木鱼.mp3))"},
      {u"\\\\server\\功德 目录", R"(playKnockSound(\\server\功德 目录\木鱼.mp3))"},
  };
  for (const auto& c : cases) {
    RecordingForm form;
    form.directory = c.directory;
    MeritWidget widget(form);
    for (int i = 0; i < 3; ++i) widget.knock();
    Calls requests;
    for (const std::string& call : form.calls) {
      if (call.rfind("playKnockSound(", 0) == 0) requests.push_back(call);
    }
    EXPECT_EQ(requests, Calls(3, c.request)) << c.request;
  }
}

// A sound request that fails (the thread's hand-over cannot allocate, say) costs that
// knock its sound and nothing else: the labels, the swing and the count are as with sound,
// and the next knock asks again.
TEST(Knock, AFailingSoundRequestCostsTheKnockItsSoundOnly) {
  RecordingForm withSound, failing;
  failing.soundFails = true;
  MeritWidget a(withSound), b(failing);
  for (int i = 0; i < 3; ++i) {
    a.knock();
    b.knock();
  }
  EXPECT_EQ(failing.calls, withSound.calls);
  EXPECT_EQ(failing.timerChanges, withSound.timerChanges);
  EXPECT_EQ(b.state().meritCount, 3);
  EXPECT_EQ(testing::utf8(failing.control(ControlName::Counter).title), "今日功德：3");
  EXPECT_EQ(failing.control(ControlName::PlusOne).transparency, 255);
  EXPECT_EQ(failing.heldPeriod(TimerName::Swing), 1);
  failing.soundFails = false;
  failing.clearLogs();
  b.knock();
  EXPECT_EQ(changes(failing.calls).front(), kPlayRequest);
  EXPECT_EQ(b.state().meritCount, 4);
}

}  // namespace
}  // namespace merit
