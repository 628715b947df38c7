#include <gtest/gtest.h>

#include "accessible_parts.h"
#include "recording_form.h"

namespace merit::access {
namespace {

TEST(AccessiblePartsTest, ChildrenAreTheFishAndTheCounterWhereTheFormDrawsThem) {
  const struct {
    int32_t dpi;
    kit::DeviceRect fish, counter, moved;
  } cases[] = {
      {96, {153, 85, 104, 96}, {112, 168, 192, 24}, {10, 20, 104, 96}},
      {144, {230, 128, 156, 144}, {168, 252, 288, 36}, {15, 30, 156, 144}},
      {192, {306, 170, 208, 192}, {224, 336, 384, 48}, {20, 40, 208, 192}},
  };
  for (const auto& c : cases) {
    testing::RecordingForm form;
    form.scale = kit::DeviceScale(c.dpi);
    EXPECT_EQ(boxOf(form, Part::Fish), c.fish) << c.dpi;
    EXPECT_EQ(boxOf(form, Part::Counter), c.counter) << c.dpi;
    form.control(ControlName::Fish).left = 10;  // the box follows the control
    form.control(ControlName::Fish).top = 20;
    EXPECT_EQ(boxOf(form, Part::Fish), c.moved) << c.dpi;
  }
}

TEST(AccessiblePartsTest, HitTestFindsTheChildUnderAPointInDevicePixels) {
  struct Case {
    int32_t dpi;
    kit::DevicePoint at;
    std::optional<Part> child;
  };
  for (const Case& c : {Case{96, {205, 133}, Part::Fish}, Case{96, {153, 85}, Part::Fish},
                        Case{96, {256, 180}, Part::Fish}, Case{96, {257, 133}, std::nullopt},
                        Case{96, {205, 175}, Part::Fish},  // where the boxes overlap
                        Case{96, {120, 175}, Part::Counter}, Case{96, {303, 191}, Part::Counter},
                        Case{96, {304, 191}, std::nullopt}, Case{96, {200, 192}, std::nullopt},
                        Case{96, {330, 12}, std::nullopt},
                        // At 192 dpi the drawn fish is twice as large and far: its centre
                        // finds it, and the 96-dpi place of its corner is blank.
                        Case{192, {410, 266}, Part::Fish}, Case{192, {153, 85}, std::nullopt},
                        Case{192, {513, 361}, Part::Fish}, Case{192, {514, 266}, std::nullopt},
                        Case{192, {230, 380}, Part::Counter},
                        Case{192, {607, 383}, Part::Counter},
                        Case{192, {608, 383}, std::nullopt}}) {
    testing::RecordingForm form;
    form.scale = kit::DeviceScale(c.dpi);
    EXPECT_EQ(childAt(form, c.at), c.child) << c.dpi << ": " << c.at.x << "," << c.at.y;
  }
}

TEST(AccessiblePartsTest, NavigationLeadsBetweenTheTwoChildren) {
  using enum Direction;
  struct Case {
    Part from;
    Direction direction;
    std::optional<Part> to;
  };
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
  EXPECT_EQ(partFromId(3), std::nullopt);
  EXPECT_EQ(partFromId(-1), std::nullopt);
}

}  // namespace
}  // namespace merit::access
