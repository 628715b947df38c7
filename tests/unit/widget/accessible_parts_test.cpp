#include <gtest/gtest.h>

#include "accessible_parts.h"
#include "recording_form.h"

namespace merit::access {
namespace {

TEST(AccessiblePartsTest, ChildrenAreTheFishAndTheCounterWhereTheFormHasThem) {
  testing::RecordingForm form;
  EXPECT_EQ(boxOf(form, Part::Fish), (ClientBox{153, 85, 104, 96}));
  EXPECT_EQ(boxOf(form, Part::Counter), (ClientBox{112, 168, 192, 24}));
  form.control(ControlName::Fish).left = 10;  // the box follows the control
  form.control(ControlName::Fish).top = 20;
  EXPECT_EQ(boxOf(form, Part::Fish), (ClientBox{10, 20, 104, 96}));
}

TEST(AccessiblePartsTest, HitTestFindsTheChildUnderAPoint) {
  testing::RecordingForm form;
  struct Case {
    int32_t x, y;
    std::optional<Part> child;
  };
  for (const Case& c : {Case{205, 133, Part::Fish}, Case{153, 85, Part::Fish},
                        Case{256, 180, Part::Fish}, Case{257, 133, std::nullopt},
                        Case{205, 175, Part::Fish},  // where the boxes overlap
                        Case{120, 175, Part::Counter}, Case{303, 191, Part::Counter},
                        Case{304, 191, std::nullopt}, Case{200, 192, std::nullopt},
                        Case{330, 12, std::nullopt}}) {
    EXPECT_EQ(childAt(form, c.x, c.y), c.child) << c.x << "," << c.y;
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
