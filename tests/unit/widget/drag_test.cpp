/*
 * Drives the fish's drag and click through the event dispatch. A press (662) stores the window's
 * position minus the pointer's, each move (668) adds that offset to the pointer and moves the
 * window, and a release (664) or a zero state (669) ends the drag; a click (660) knocks. The
 * pointer comes from the form's cursorReads, not from the event's arguments, so a test fills these
 * before it sends the event.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "event_dispatch.h"
#include "merit_widget.h"
#include "recording_form.h"

namespace merit {
namespace {

using testing::RecordingForm;
using Calls = std::vector<std::string>;

// The fish's events reach the widget through the dispatch, as the engine's callback does.
class FishTest : public ::testing::Test {
 protected:
  // The handle's address identifies the fish, so binding and dispatch must use the same variable;
  // its value plays no part.
  FishTest() { widget.bindFishEvents(dispatch, &fishHandle); }

  void event(int32_t code, int32_t a1 = 0) { dispatch.dispatch(&fishHandle, code, a1, 0, 0, 0); }
  void press(ScreenPoint at) {
    form.cursorReads = {at};
    event(662);
  }
  void moveTo(ScreenPoint at) {
    // A move reads the pointer once per coordinate, and this single entry serves both reads.
    form.cursorReads = {at};
    event(668);
  }
  ScreenPoint window() const {
    return {form.control(ControlName::MeritWindow).left,
            form.control(ControlName::MeritWindow).top};
  }

  int fishHandle = 0;
  kit::EventDispatch dispatch;
  RecordingForm form;  // the window starts at (100, 200)
  MeritWidget widget{form};
};

TEST_F(FishTest, DragMovesTheWindowByThePointersMovement) {
  // In the first row the offset is 100 - 130 = -30 and 200 - 230 = -30, so a move to (400, 500)
  // gives (370, 470). Results are limited to 32627 either way.
  const struct {
    const char* name;
    ScreenPoint pressAt, moveTo, window;
  } cases[] = {
      {"offsets negative", {130, 230}, {400, 500}, {370, 470}},
      {"offsets positive, off screen", {50, 20}, {-200, -300}, {-150, -120}},
      {"clamped high", {130, 230}, {40000, 40000}, {32627, 32627}},
      {"clamped low", {130, 230}, {-40000, -40000}, {-32627, -32627}},
  };
  for (const auto& c : cases) {
    form.control(ControlName::MeritWindow).left = 100;
    form.control(ControlName::MeritWindow).top = 200;
    press(c.pressAt);
    EXPECT_EQ(widget.state().dragOffsetX, 100.0 - c.pressAt.x) << c.name;
    EXPECT_EQ(widget.state().dragOffsetY, 200.0 - c.pressAt.y) << c.name;
    moveTo(c.moveTo);
    EXPECT_EQ(window(), c.window) << c.name;
    // Ends this row's drag before the window is put back for the next.
    event(664);
  }
}

TEST_F(FishTest, ReadsThePointerAnewForEachCoordinateAndMovesLeftFirst) {
  form.cursorReads = {{130, 230}, {131, 231}};
  event(662);
  // The press's own position gives the offset; the moves follow the pointer.
  EXPECT_EQ(form.calls, (Calls{"press", "windowPosition", "press", "windowPosition"}));
  // Left uses the first read, 100 - 130; top uses the second, 200 - 231.
  EXPECT_EQ(widget.state().dragOffsetX, -30.0);
  EXPECT_EQ(widget.state().dragOffsetY, -31.0);
  form.clearLogs();
  form.cursorReads = {{400, 500}, {401, 501}};
  event(668);
  // Left moves first with the old top of 200, then top follows from the second read: 501 - 31 =
  // 470.
  EXPECT_EQ(form.calls, (Calls{"windowPosition", "cursor", "moveWindow(370,200)", "cursor",
                               "moveWindow(370,470)"}));
}

TEST(FishDrag, TruncatesTowardZero) {
  RecordingForm form;
  // Starts in the middle of a drag with fractional offsets, which a press at whole coordinates
  // cannot produce.
  MeritWidget widget(form, {0, 1, -10.5, -10.5});
  form.cursorReads = {{5, 20}};
  widget.fishPointerMoved();
  EXPECT_EQ(form.control(ControlName::MeritWindow).left, -5);  // -5.5, not floored to -6
  EXPECT_EQ(form.control(ControlName::MeritWindow).top, 9);
}

TEST_F(FishTest, OnlyADragMovesTheWindow) {
  moveTo({400, 500});
  // With no drag under way the move does not even read the pointer.
  EXPECT_TRUE(form.calls.empty());
  press({130, 230});
  event(664);
  form.clearLogs();
  moveTo({400, 500});
  EXPECT_TRUE(form.calls.empty());
  EXPECT_EQ(window(), (ScreenPoint{100, 200}));
}

TEST_F(FishTest, YesNoStateEndsTheDragOnlyOnZero) {
  // Any of the non-zero values, negative included, leaves the drag running.
  const struct { int32_t a1, dragging; } cases[] = {{1, 1}, {-1, 1}, {2, 1}, {0, 0}};
  for (const auto& c : cases) {
    press({130, 230});
    event(669, c.a1);
    EXPECT_EQ(widget.state().dragging, c.dragging) << c.a1;
    moveTo({140, 240});
    const ScreenPoint expected = c.dragging ? ScreenPoint{110, 210} : ScreenPoint{100, 200};
    EXPECT_EQ(window(), expected) << c.a1;
    event(664);
    form.control(ControlName::MeritWindow).left = 100;
    form.control(ControlName::MeritWindow).top = 200;
  }
}

TEST_F(FishTest, PlainClickKnocksOnceAndLeavesTheWindow) {
  press({130, 230});
  event(664);
  event(660);
  EXPECT_EQ(window(), (ScreenPoint{100, 200}));
  EXPECT_EQ(widget.state().meritCount, 1);
}

TEST_F(FishTest, ClickAfterADragStillKnocks) {
  press({130, 230});
  moveTo({150, 260});
  event(664);
  event(660);
  // The pointer moved by (20, 30) and so did the window, from (100, 200).
  EXPECT_EQ(window(), (ScreenPoint{120, 230}));
  EXPECT_EQ(widget.state().meritCount, 1);
  EXPECT_EQ(widget.state().dragging, 0);
}

}  // namespace
}  // namespace merit
