/*
 * Tests the popup menu and the automatic knocks through the calls a RecordingForm logs. In the
 * fixture a right click goes from the event dispatcher to the widget and on to the form, which
 * answers with a popup choice set beforehand. Form and widget live for a whole test, so a later
 * click meets the check mark and timer period an earlier one left. The AutoMerit tests need no
 * menu and call timerTick directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "event_dispatch.h"
#include "form_layout.h"
#include "merit_widget.h"
#include "recording_form.h"

namespace merit {
namespace {

using testing::RecordingForm;
using Calls = std::vector<std::string>;
using layout::kAutoMeritCommand;
using layout::kExitCommand;

class MenuTest : public ::testing::Test {
 protected:
  // The body runs once the members below are built, so dispatch and widget are both ready to be
  // bound.
  MenuTest() { widget.bindFishEvents(dispatch, &fishHandle); }

  // The right button on the fish, with the popup returning `choice`.
  void rightClick(std::optional<int32_t> choice) {
    form.popupChoice = choice;
    // The two points differ so a test can tell the reads apart: the popup opens at (700,801), x
    // from the first read and y from the second.
    form.cursorReads = {{700, 800}, {701, 801}};
    // Clears the logs only; the check mark and the periods carry over from earlier clicks.
    form.clearLogs();
    dispatch.dispatch(&fishHandle, 661, 0, 0, 0, 0);
  }
  std::vector<kit::PopupEntry> entries(bool autoMeritChecked) const {
    return {{kAutoMeritCommand, u"自动功德", true, autoMeritChecked},
            {kExitCommand, u"退出", true, false}};
  }

  int fishHandle = 0;
  kit::EventDispatch dispatch;
  RecordingForm form;
  // Must stay below form, which it is built on: members are built in this order and destroyed in
  // reverse.
  MeritWidget widget{form};
};

TEST_F(MenuTest, RightButtonOpensThePopupAtThePointer) {
  rightClick(std::nullopt);
  EXPECT_EQ(form.calls, (Calls{"cursor", "cursor", "openPopup(700,801)"}));
  EXPECT_EQ(form.lastPopupEntries, entries(false));
}

TEST_F(MenuTest, AutoMeritTogglesTheCheckMarkAndTheTimer) {
  rightClick(kAutoMeritCommand);
  EXPECT_EQ(form.calls, (Calls{"cursor", "cursor", "openPopup(700,801)", "checkMark(20001)",
                               "setCheckMark(20001,1)", "setPeriod(AutoMerit,1000)"}));
  EXPECT_EQ(form.timerChanges, Calls{"start(AutoMerit,1000)"});

  rightClick(kAutoMeritCommand);
  // The form keeps the entries as the popup opens, before the choice is applied, so this click
  // still shows the mark the first one set.
  EXPECT_EQ(form.lastPopupEntries, entries(true));
  EXPECT_EQ(Calls(form.calls.begin() + 3, form.calls.end()),
            (Calls{"checkMark(20001)", "setCheckMark(20001,0)", "setPeriod(AutoMerit,0)"}));
  EXPECT_EQ(form.timerChanges, Calls{"cancel(AutoMerit)"});

  rightClick(std::nullopt);
  EXPECT_EQ(form.lastPopupEntries, entries(false));
  EXPECT_EQ(form.heldPeriod(TimerName::AutoMerit), 0);
  EXPECT_EQ(widget.state().meritCount, 0);
}

TEST_F(MenuTest, KeyboardOpensTheSameMenuAtAGivenPointWithoutThePointer) {
  form.popupChoice = kAutoMeritCommand;
  widget.openMenu({358, 318});
  EXPECT_EQ(form.calls, (Calls{"openPopup(358,318)", "checkMark(20001)", "setCheckMark(20001,1)",
                               "setPeriod(AutoMerit,1000)"}));
  EXPECT_EQ(form.lastPopupEntries, entries(false));
}

TEST_F(MenuTest, ExitClosesTheWindowEvenWithAutoMeritOn) {
  // The calls made here are cleared by rightClick, so the list below holds the closing click
  // alone.
  widget.chooseMenuItem(kAutoMeritCommand);
  rightClick(kExitCommand);
  EXPECT_EQ(form.calls, (Calls{"cursor", "cursor", "openPopup(700,801)", "closeWindow"}));
  EXPECT_EQ(form.closeRequests, 1);
  EXPECT_EQ(widget.state().meritCount, 0);
}

TEST_F(MenuTest, OtherCommandsDoNothing) {
  for (int32_t command : {layout::kMenuCommand, 0, -1, 20003}) {
    form.clearLogs();
    widget.chooseMenuItem(command);
    // An empty log rules out reads too, such as a look at the check mark.
    EXPECT_TRUE(form.calls.empty()) << command;
  }
}

TEST(AutoMerit, TickKnocksExactlyAsAClickDoes) {
  RecordingForm ticked, clicked;
  MeritWidget byTimer(ticked, {5}), byClick(clicked, {5});
  byTimer.timerTick(TimerName::AutoMerit);
  byClick.knock();
  EXPECT_EQ(ticked.calls, clicked.calls);
  EXPECT_EQ(byTimer.state().meritCount, 6);
  EXPECT_EQ(testing::utf8(ticked.control(ControlName::Counter).title), "今日功德：6");
}

TEST(AutoMerit, TimerTicksRouteToTheirHandlers) {
  const struct {
    TimerName timer;
    const char* firstCall;
  } cases[] = {{TimerName::Float, "transparency(PlusOne)"},
               {TimerName::Swing, "angle(Stick)"},
               {TimerName::AutoMerit, "programDirectory"}};
  for (const auto& c : cases) {
    RecordingForm form;
    MeritWidget widget(form);
    widget.timerTick(c.timer);
    ASSERT_FALSE(form.calls.empty());
    EXPECT_EQ(form.calls.front(), c.firstCall);
  }
}

}  // namespace
}  // namespace merit
