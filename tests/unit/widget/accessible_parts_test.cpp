/*
 * Checks what the widget tells accessibility clients: where its fish and counter lie, which of
 * them a point hits, where navigation leads, and which child ids name a part. The boxes and hits
 * are worked out from a RecordingForm, whose drawn ink and press targets a test must set before it
 * asks. Navigation and ids need no form and are checked as plain tables.
 */
#include <gtest/gtest.h>

#include "accessible_parts.h"
#include "recording_form.h"

namespace merit::access {
namespace {

TEST(AccessiblePartsTest, ChildrenArePlacedWhereWhatTheyDrawIs) {
  const struct {
    int32_t dpi;
    kit::DeviceRect fishInk, counter;
  } cases[] = {
      {96, {167, 102, 77, 59}, {112, 168, 192, 24}},
      {144, {251, 153, 115, 88}, {168, 252, 288, 36}},
      {192, {334, 204, 154, 118}, {224, 336, 384, 48}},
  };
  for (const auto& c : cases) {
    testing::RecordingForm form;
    form.scale = kit::DeviceScale(c.dpi);
    form.drawn[ControlName::Fish] = c.fishInk;
    EXPECT_EQ(boxOf(form, Part::Fish), c.fishInk) << c.dpi << ": the fish's ink, not its box";
    EXPECT_EQ(boxOf(form, Part::Counter), c.counter) << c.dpi;
    form.drawn[ControlName::Fish] = {};  // invisible
    EXPECT_EQ(boxOf(form, Part::Fish), kit::DeviceRect{}) << c.dpi;
  }
}

TEST(AccessiblePartsTest, HitTestFindsTheFishWherePressesGoToItAndTheCounterInItsBox) {
  testing::RecordingForm form;
  // A press goes to the window's skin in its box and to the fish on its ink only.
  form.pressTargets = {{ControlName::WindowSkin, {8, 8, 24, 24}},
                       {ControlName::Fish, {167, 102, 77, 59}}};
  struct Case {
    kit::DevicePoint at;
    std::optional<Part> child;
  };
  // Right and bottom edges are exclusive. Ink at 167 with width 77 ends at x 243, and the counter
  // at 112 with width 192 ends at 303, so 304 misses.
  for (const Case& c : {Case{{205, 133}, Part::Fish}, Case{{167, 102}, Part::Fish},
                        Case{{243, 160}, Part::Fish},
                        Case{{155, 87}, std::nullopt},  // the fish's box, no fish there
                        Case{{205, 170}, Part::Counter},  // the fish's box over the counter
                        Case{{120, 175}, Part::Counter}, Case{{303, 191}, Part::Counter},
                        Case{{304, 191}, std::nullopt}, Case{{200, 192}, std::nullopt},
                        Case{{10, 10}, std::nullopt}, Case{{330, 12}, std::nullopt}}) {
    EXPECT_EQ(childAt(form, c.at), c.child) << c.at.x << "," << c.at.y;
  }
  // Where a press would knock, the fish answers even inside the counter's box.
  form.pressTargets = {{ControlName::Fish, {160, 100, 90, 80}}};
  // This point is in both the new press target (y 100 to 179) and the counter's box (from y 168),
  // so the fish takes precedence.
  EXPECT_EQ(childAt(form, {205, 170}), Part::Fish);
}

TEST(AccessiblePartsTest, NavigationLeadsBetweenTheTwoChildren) {
  using enum Direction;
  struct Case {
    Part from;
    Direction direction;
    std::optional<Part> to;
  };
  // The counter lies below the fish, so Down and Up act as Next and Previous; Left and Right lead
  // nowhere.
  for (const Case& c : {Case{Part::Window, FirstChild, Part::Fish},
                        Case{Part::Window, LastChild, Part::Counter},
                        Case{Part::Window, Next, std::nullopt},
                        Case{Part::Fish, Next, Part::Counter},
                        Case{Part::Fish, Down, Part::Counter},
                        Case{Part::Fish, Previous, std::nullopt},
                        Case{Part::Fish, Up, std::nullopt},
                        Case{Part::Fish, FirstChild, std::nullopt},
                        Case{Part::Counter, Previous, Part::Fish},
                        Case{Part::Counter, Up, Part::Fish},
                        Case{Part::Counter, Next, std::nullopt},
                        Case{Part::Counter, Left, std::nullopt},
                        Case{Part::Fish, Right, std::nullopt}}) {
    EXPECT_EQ(navigate(c.from, c.direction), c.to)
        << static_cast<int>(c.from) << " " << static_cast<int>(c.direction);
  }
}

TEST(AccessiblePartsTest, ChildIdsBeyondTheTwoChildrenAreNoPart) {
  EXPECT_EQ(partFromId(0), Part::Window);
  EXPECT_EQ(partFromId(2), Part::Counter);
  // Id 2 is the last child, so this is the first id past the end.
  EXPECT_EQ(partFromId(3), std::nullopt);
  EXPECT_EQ(partFromId(-1), std::nullopt);
}

}  // namespace
}  // namespace merit::access
