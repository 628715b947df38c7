/*
 * Pins down the integer rectangle rules and the way fitInto places a picture in a box. Rectangles
 * are left, top, right, bottom with the last two excluded, and the fitting cases build on that.
 */
#include <gtest/gtest.h>

#include "fit.h"

namespace exui {
namespace {

TEST(RectTest, UnionTreatsEmptyAsNothing) {
  const Rect r{2, 3, 5, 7};
  EXPECT_EQ(Rect{}.united(r), r);
  EXPECT_EQ(r.united(Rect{9, 9, 9, 20}), r);  // zero width counts as empty
  // The smaller left and top and the larger right and bottom win: min(2, -1), min(3, 4), max(5,
  // 3), max(7, 10).
  EXPECT_EQ(r.united({-1, 4, 3, 10}), (Rect{-1, 3, 5, 10}));
}

TEST(RectTest, IntersectionAndContainmentAreHalfOpen) {
  const Rect r{0, 0, 4, 4};
  EXPECT_TRUE(r.intersected({4, 0, 8, 4}).empty());
  EXPECT_EQ(r.intersected({3, -2, 8, 1}), (Rect{3, 0, 4, 1}));
  EXPECT_TRUE(r.contains({3, 3}));
  EXPECT_FALSE(r.contains({4, 3}));
  EXPECT_FALSE(r.contains({0, -1}));
}

// The name becomes part of the test's name, so it must be unique and hold only letters, digits or
// underscores.
struct FitCase {
  const char* name;
  Size picture;
  Rect box;
  Rect expected;
};

class FitTest : public testing::TestWithParam<FitCase> {};

TEST_P(FitTest, KeepsAspectCentredAndRounded) {
  const FitCase& c = GetParam();
  EXPECT_EQ(fitInto(c.picture, c.box), c.expected);
}

// Spare space is halved rounding down: "tall" is 25 wide, leaving 75, so it starts at 37.
// "roundsHalfUp" turns 2.5 into 3, and "sliverStaysOnePixel" raises 0.01 to 1. Empty input gives
// an empty rectangle at the box's corner.
INSTANTIATE_TEST_SUITE_P(
    Cases, FitTest,
    testing::Values(
        // 544 * 104 / 762 = 74.25: full width, 11 px above and below.
        FitCase{"fish", {762, 544}, Rect::at({153, 85}, {104, 96}), Rect::at({153, 96}, {104, 74})},
        FitCase{"stick", {500, 500}, Rect::at({16, 24}, {200, 200}), Rect::at({16, 24}, {200, 200})},
        FitCase{"tall", {100, 400}, Rect::at({0, 0}, {100, 100}), Rect::at({37, 0}, {25, 100})},
        FitCase{"upscale", {3, 2}, Rect::at({0, 0}, {30, 30}), Rect::at({0, 5}, {30, 20})},
        FitCase{"roundsHalfUp", {4, 1}, Rect::at({0, 0}, {10, 10}), Rect::at({0, 3}, {10, 3})},
        FitCase{"sliverStaysOnePixel", {1, 1000}, Rect::at({0, 0}, {10, 10}), Rect::at({4, 0}, {1, 10})},
        FitCase{"emptyPicture", {0, 50}, Rect::at({5, 6}, {10, 10}), Rect{5, 6, 5, 6}},
        FitCase{"emptyBox", {50, 50}, Rect{5, 6, 5, 20}, Rect{5, 6, 5, 6}}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace exui
