#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <map>
#include <optional>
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
                            R"(sound(open "C:\Program Files\Sandalby\木鱼.mp3" alias 木鱼))",
                            "sound(play 木鱼 from 0)",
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

TEST(Knock, LaterKnocksRestartTheOpenSoundUnderTheSameAlias) {
  RecordingForm form;
  MeritWidget widget(form);
  widget.knock();
  form.clearLogs();
  widget.knock();
  widget.knock();
  EXPECT_EQ(form.soundCommands(), (Calls{"play 木鱼 from 0", "play 木鱼 from 0"}));
}

TEST(Knock, SoundThatFailedIsOpenedAgainAtTheNextKnock) {
  const std::u16string open = u"open \"C:\\Program Files\\Sandalby\\木鱼.mp3\" alias 木鱼";
  struct Case {
    const char* name;
    std::map<std::u16string, uint32_t> firstKnockResults;
    Calls firstKnock;
  } cases[] = {
      {"file missing at the first knock",
       {{open, 275}},
       {"open \"C:\\Program Files\\Sandalby\\木鱼.mp3\" alias 木鱼", "close 木鱼"}},
      {"file opened but unplayable",
       {{u"play 木鱼 from 0", 277}},
       {"open \"C:\\Program Files\\Sandalby\\木鱼.mp3\" alias 木鱼", "play 木鱼 from 0", "close 木鱼"}},
  };
  for (const Case& c : cases) {
    RecordingForm form;
    MeritWidget widget(form);
    form.soundResults = c.firstKnockResults;
    widget.knock();
    EXPECT_EQ(form.soundCommands(), c.firstKnock) << c.name;
    // The file is good now: the next knock opens it and plays.
    form.soundResults.clear();
    form.clearLogs();
    widget.knock();
    EXPECT_EQ(form.soundCommands(),
              (Calls{"open \"C:\\Program Files\\Sandalby\\木鱼.mp3\" alias 木鱼", "play 木鱼 from 0"}))
        << c.name;
  }
}

TEST(Knock, FileThatGoesAwayOrChangesIsClosedAndOpenedAfresh) {
  const std::string open = R"(open "C:\Program Files\Sandalby\木鱼.mp3" alias 木鱼)";
  RecordingForm form;
  MeritWidget widget(form);
  struct Step {
    const char* what;
    std::optional<FileStamp> file;
    Calls commands;
  } steps[] = {
      {"first knock", FileStamp{4179, 1}, {open, "play 木鱼 from 0"}},
      {"same file", FileStamp{4179, 1}, {"play 木鱼 from 0"}},
      {"file deleted", std::nullopt, {"close 木鱼"}},
      {"still gone", std::nullopt, {}},
      {"put back", FileStamp{4179, 7}, {open, "play 木鱼 from 0"}},
      {"replaced", FileStamp{9000, 8}, {"close 木鱼", open, "play 木鱼 from 0"}},
  };
  for (const Step& step : steps) {
    form.soundFile = step.file;
    form.clearLogs();
    widget.knock();
    EXPECT_EQ(form.soundCommands(), step.commands) << step.what;
  }
  EXPECT_EQ(widget.state().meritCount, 6);
}

TEST(Knock, WithoutTheSoundFileEverythingElseIsTheSame) {
  RecordingForm withSound, silent;
  silent.soundResults = {{u"open \"C:\\Program Files\\Sandalby\\木鱼.mp3\" alias 木鱼", 275},
                         {u"play 木鱼 from 0", 263}};
  MeritWidget a(withSound), b(silent);
  for (int i = 0; i < 3; ++i) {
    a.knock();
    b.knock();
  }
  // The sound commands differ (the silent one keeps trying to open); nothing else does.
  auto withoutSound = [](const Calls& calls) {
    Calls out;
    for (const std::string& c : calls) {
      if (c.rfind("sound(", 0) != 0) out.push_back(c);
    }
    return out;
  };
  EXPECT_EQ(withoutSound(silent.calls), withoutSound(withSound.calls));
  EXPECT_EQ(silent.soundCommands().size(), 6u) << "an open and the close of what it left, per knock";
  EXPECT_EQ(silent.timerChanges, withSound.timerChanges);
  EXPECT_EQ(b.state().meritCount, 3);
  EXPECT_EQ(silent.control(ControlName::Counter).title,
            withSound.control(ControlName::Counter).title);
}

}  // namespace
}  // namespace merit
