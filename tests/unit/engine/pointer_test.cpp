/*
 * Feeds scripted mouse input to a PointerTracker and compares the events it emits with a fixed
 * list, order included. Each script runs against a new scene with two controls, A and B, and the
 * hit control is given by the script rather than worked out by the scene. The tracker has to keep
 * hover, capture and dragging apart: a press captures the control, later input goes to it until
 * release or loss, and a click follows only if the pointer stayed within the drag threshold.
 */
#include <gtest/gtest.h>

#include "exui_abi.h"
#include "fake_rasterizer.h"
#include "pointer.h"
#include "scene.h"

namespace exui {
namespace {

// Lost, Leave and ForgetA take no position or hit, so steps using them leave the other fields at
// their defaults.
enum class Do { Down, Move, Up, Right, Lost, Leave, ForgetA };
// The values index the controls array in the test, so the two must keep the same order.
enum Who { None, A, B };

// The client point gives the positions reported in events, while the screen point decides whether
// the pointer was dragged. They are separate because a window that moves with the pointer changes
// one and not the other.
struct Step {
  Do action;
  Who hit = None;
  Point client{};
  Point screen{};
};

// For a state event a1 is 1 on entering and 0 on leaving. For the others a1 and a2 are the point
// relative to the control's box: client (15, 25) in A at (10, 20) gives 5, 5. Captured input may
// lie outside the box, as client x -30 gives -40.
struct Expect {
  Who control;
  int32_t event, a1, a2;
};

// Events are listed in the order they must arrive. When the pointer passes from A to B, A's
// leaving comes before B's entering, and B's move follows that.
struct Sequence {
  const char* name;
  std::vector<Step> steps;
  std::vector<Expect> events;
};

// In the cases below, a shift of exactly 4 still clicks, while 10 or more does not, even if the
// pointer comes back before release. A new press starts the measurement again, so an earlier drag
// does not spoil its click.
constexpr int32_t kClick = EXUI_EVENT_CLICK, kRight = EXUI_EVENT_RIGHT_BUTTON, kDown = EXUI_EVENT_LEFT_DOWN,
                  kUp = EXUI_EVENT_LEFT_UP, kMove = EXUI_EVENT_POINTER_MOVED, kState = EXUI_EVENT_POINTER_STATE;

// Client = screen - (100, 100) unless the window moves. A's box starts at (10, 20), B's at (40, 20);
// the drag threshold is 4 x 4.
const std::vector<Sequence> kSequences = {
    {"click",
     {{Do::Down, A, {15, 25}, {115, 125}}, {Do::Up, A, {15, 25}, {115, 125}}},
     {{A, kState, 1, 0}, {A, kDown, 5, 5}, {A, kUp, 5, 5}, {A, kClick, 5, 5}}},
    {"jitterWithinThresholdStillClicks",
     {{Do::Down, A, {15, 25}, {115, 125}}, {Do::Move, A, {19, 21}, {119, 121}}, {Do::Up, A, {19, 21}, {119, 121}}},
     {{A, kState, 1, 0}, {A, kDown, 5, 5}, {A, kMove, 9, 1}, {A, kUp, 9, 1}, {A, kClick, 9, 1}}},
    // The window follows the pointer: client stays put while the screen point runs away.
    {"dragNeverClicks",
     {{Do::Down, A, {15, 25}, {115, 125}}, {Do::Move, A, {15, 25}, {130, 125}}, {Do::Up, A, {15, 25}, {130, 125}}},
     {{A, kState, 1, 0}, {A, kDown, 5, 5}, {A, kMove, 5, 5}, {A, kUp, 5, 5}}},
    {"dragBackDoesNotClickEither",
     {{Do::Down, A, {15, 25}, {115, 125}}, {Do::Move, A, {15, 35}, {115, 135}}, {Do::Up, A, {15, 25}, {115, 125}}},
     {{A, kState, 1, 0}, {A, kDown, 5, 5}, {A, kMove, 5, 15}, {A, kUp, 5, 5}}},
    {"jumpAtReleaseIsADrag",
     {{Do::Down, A, {15, 25}, {115, 125}}, {Do::Up, A, {15, 25}, {115, 145}}},
     {{A, kState, 1, 0}, {A, kDown, 5, 5}, {A, kUp, 5, 5}}},
    {"releaseOverAnotherControl",
     {{Do::Down, A, {15, 25}, {115, 125}}, {Do::Move, B, {45, 25}, {145, 125}}, {Do::Up, B, {45, 25}, {145, 125}}},
     {{A, kState, 1, 0}, {A, kDown, 5, 5}, {A, kMove, 35, 5}, {A, kUp, 35, 5}, {A, kState, 0, 0}, {B, kState, 1, 0}}},
    {"hoverInAndOut",
     {{Do::Move, A, {11, 21}, {111, 121}}, {Do::Move, B, {41, 21}, {141, 121}}, {Do::Move, None, {5, 5}, {105, 105}},
      {Do::Move, B, {42, 22}, {142, 122}}, {Do::Leave}, {Do::Leave}},
     {{A, kState, 1, 0}, {A, kMove, 1, 1}, {A, kState, 0, 0}, {B, kState, 1, 0}, {B, kMove, 1, 1},
      {B, kState, 0, 0}, {B, kState, 1, 0}, {B, kMove, 2, 2}, {B, kState, 0, 0}}},
    {"leavingWhileCapturedSaysNothing",
     {{Do::Down, A, {15, 25}, {115, 125}}, {Do::Leave}, {Do::Move, None, {-30, 25}, {70, 125}},
      {Do::Up, None, {-30, 25}, {70, 125}}},
     {{A, kState, 1, 0}, {A, kDown, 5, 5}, {A, kMove, -40, 5}, {A, kUp, -40, 5}, {A, kState, 0, 0}}},
    {"captureLostWhilePressed",
     {{Do::Down, A, {15, 25}, {115, 125}}, {Do::Lost}, {Do::Lost}, {Do::Move, A, {16, 25}, {116, 125}}},
     {{A, kState, 1, 0}, {A, kDown, 5, 5}, {A, kState, 0, 0}, {A, kState, 1, 0}, {A, kMove, 6, 5}}},
    {"captureLostAfterReleaseIsIgnored",
     {{Do::Down, A, {15, 25}, {115, 125}}, {Do::Up, A, {15, 25}, {115, 125}}, {Do::Lost}},
     {{A, kState, 1, 0}, {A, kDown, 5, 5}, {A, kUp, 5, 5}, {A, kClick, 5, 5}}},
    {"doubleClickCountsTwice",
     {{Do::Down, A, {15, 25}, {115, 125}}, {Do::Up, A, {15, 25}, {115, 125}}, {Do::Down, A, {15, 25}, {115, 125}},
      {Do::Up, A, {15, 25}, {115, 125}}},
     {{A, kState, 1, 0}, {A, kDown, 5, 5}, {A, kUp, 5, 5}, {A, kClick, 5, 5}, {A, kDown, 5, 5}, {A, kUp, 5, 5},
      {A, kClick, 5, 5}}},
    {"pressWhileCapturedStartsAfresh",
     {{Do::Down, A, {15, 25}, {115, 125}}, {Do::Move, A, {15, 25}, {135, 125}}, {Do::Down, A, {15, 25}, {135, 125}},
      {Do::Up, A, {15, 25}, {135, 125}}},
     {{A, kState, 1, 0}, {A, kDown, 5, 5}, {A, kMove, 5, 5}, {A, kDown, 5, 5}, {A, kUp, 5, 5}, {A, kClick, 5, 5}}},
    {"rightButton",
     {{Do::Right, A, {12, 30}, {112, 130}}, {Do::Right, None, {5, 5}, {105, 105}}},
     {{A, kRight, 2, 10}}},
    {"destroyedWhileCaptured",
     {{Do::Down, A, {15, 25}, {115, 125}}, {Do::ForgetA}, {Do::Lost}, {Do::Up, None, {15, 25}, {115, 125}}},
     {{A, kState, 1, 0}, {A, kDown, 5, 5}}},
};

// Runs once per script, each time with its own tracker, so no hover or capture carries over.
class PointerSequenceTest : public testing::TestWithParam<Sequence> {};

TEST_P(PointerSequenceTest, ProducesTheEvents) {
  FakeRasterizer text;
  Scene scene(text, 0);
  ControlSettings s;
  s.kind = ControlKind::PictureBox;
  s.bounds = Rect::at({10, 20}, {20, 20});
  Control* a = scene.add(s);
  s.bounds = Rect::at({40, 20}, {20, 20});
  Control* b = scene.add(s);
  // Indexed by Who; None maps to null, meaning that the pointer is over no control.
  Control* const controls[] = {nullptr, a, b};

  PointerTracker tracker({4, 4}, scene);
  std::vector<PointerEvent> got;
  // Events from all the steps gather in one list, so an extra event fails the test just as a
  // missing one does.
  for (const Step& step : GetParam().steps) {
    Control* hit = controls[step.hit];
    switch (step.action) {
      case Do::Down: tracker.leftDown(hit, step.client, step.screen, got); break;
      case Do::Move: tracker.move(hit, step.client, step.screen, got); break;
      case Do::Up: tracker.leftUp(hit, step.client, step.screen, got); break;
      case Do::Right: tracker.rightUp(hit, step.client, step.screen, got); break;
      case Do::Lost: tracker.captureLost(got); break;
      case Do::Leave: tracker.pointerLeftWindow(got); break;
      // Takes no event list, so forgetting a control emits nothing; the loss and release after it
      // must stay silent too.
      case Do::ForgetA: tracker.forget(a); break;
    }
  }
  std::vector<PointerEvent> want;
  // The last two fields are expected to be zero in all these events.
  for (const Expect& e : GetParam().events) want.push_back({controls[e.control], e.event, e.a1, e.a2, 0, 0});
  EXPECT_EQ(got, want);
  // The scripts all end with the button released, the capture lost or the control forgotten, so
  // none may leave a capture behind.
  EXPECT_FALSE(tracker.capturing());
}

INSTANTIATE_TEST_SUITE_P(Sequences, PointerSequenceTest, testing::ValuesIn(kSequences),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(PointerTrackerTest, CapturesFromPressToRelease) {
  FakeRasterizer text;
  Scene scene(text, 0);
  ControlSettings s;
  s.bounds = Rect::at({0, 0}, {10, 10});
  Control* c = scene.add(s);
  PointerTracker tracker({4, 4}, scene);
  std::vector<PointerEvent> out;
  // The press alone starts the capture, without any move before it.
  tracker.leftDown(c, {1, 1}, {1, 1}, out);
  EXPECT_TRUE(tracker.capturing());
  EXPECT_EQ(tracker.captured(), c);
  // Release at the same point, so the capture must end on a plain click too.
  tracker.leftUp(c, {1, 1}, {1, 1}, out);
  EXPECT_FALSE(tracker.capturing());
}

}  // namespace
}  // namespace exui
