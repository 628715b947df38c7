/*
 * Checks DeviceScale, which turns layout units, 96 to the inch, into device pixels and back. Edges
 * are rounded to the nearest pixel with halves going up, and the tests follow what comes of that:
 * how a move in single units spreads its longer steps, how far a run may stray from its scaled
 * length, and that layout points survive the round trip.
 */
#include "device_scale.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

namespace {

using kit::DevicePoint;
using kit::DeviceRect;
using kit::LayoutPoint;
using kit::LayoutRect;

// Maps a single coordinate through the public point conversion, so the tests below see the same
// rounding as real positions.
int32_t position(const kit::DeviceScale& s, int32_t layout) {
  return s.toDevice(LayoutPoint{layout, 0}).x;
}

constexpr LayoutRect kFish{153, 85, 104, 96};
constexpr LayoutRect kCounter{112, 168, 192, 24};
constexpr int32_t kFloatStart = 72, kFloatEnd = 56;  // one unit a tick, 16 ticks

// The float's steps, highest first, as digits of device pixels.
std::string floatSteps(const kit::DeviceScale& s) {
  // Each step must be a single digit for the string to line up with the table. At 144 dpi the tops
  // 56, 57 and 58 map to 84, 86 and 87, so it starts with "21".
  std::string steps;
  for (int32_t top = kFloatEnd; top < kFloatStart; ++top)
    steps += std::to_string(position(s, top + 1) - position(s, top));
  return steps;
}

TEST(DeviceScale, MapsTheFormAndTheFloatAtCommonScales) {
  const struct {
    int32_t dpi;
    DeviceRect fish, counter;
    const char* steps;  // each is floor(s) or ceil(s), the longer ones spread out
  } cases[] = {
      {96, {153, 85, 104, 96}, {112, 168, 192, 24}, "1111111111111111"},
      {120, {191, 106, 130, 120}, {140, 210, 240, 30}, "1211121112111211"},  // 1.25
      {144, {230, 128, 156, 144}, {168, 252, 288, 36}, "2121212121212121"},  // 1.5
      {168, {268, 149, 182, 168}, {196, 294, 336, 42}, "2212221222122212"},  // 1.75
      {192, {306, 170, 208, 192}, {224, 336, 384, 48}, "2222222222222222"},  // 2
      {288, {459, 255, 312, 288}, {336, 504, 576, 72}, "3333333333333333"},  // 3
  };
  for (const auto& c : cases) {
    const kit::DeviceScale s(c.dpi);
    EXPECT_EQ(s.toDevice(kFish), c.fish) << c.dpi;
    EXPECT_EQ(s.toDevice(kCounter), c.counter) << c.dpi;
    // Drawn where it is: the fish's centre and its 96-dpi place.
    EXPECT_EQ(s.toDevice(kFish).centre(), (DevicePoint{c.fish.left + c.fish.width / 2,
                                                      c.fish.top + c.fish.height / 2}));
    // The rounded corner must lead back to the layout corner: at 144 dpi 230 / 1.5 is 153.33,
    // which gives 153.
    EXPECT_EQ(s.toLayout({c.fish.left, c.fish.top}), (LayoutPoint{153, 85})) << c.dpi;
    EXPECT_EQ(floatSteps(s), c.steps) << c.dpi;
    // The whole rise is 16 units scaled.
    EXPECT_EQ(position(s, kFloatStart) - position(s, kFloatEnd), 16 * c.dpi / 96) << c.dpi;
  }
}

TEST(DeviceScale, AnyRunOfStepsIsWithinAPixelOfItsScaledLength) {
  for (int32_t dpi : {108, 120, 144, 168, 192, 240, 288}) {
    const kit::DeviceScale s(dpi);
    for (int32_t from = -40; from < 200; ++from) {
      for (int32_t units = 1; units <= 24; ++units) {
        const int64_t run = position(s, from + units) - position(s, from);
        const int64_t exact96 = int64_t{units} * dpi;  // the run times 96
        // Each end is off by at most half a pixel and the two can't add up to a whole one, so in
        // 96ths the error is at most 95. At 144 dpi the unit from 0 to 1 is 2 pixels long: 192
        // against 144 + 95.
        EXPECT_LE(run * 96, exact96 + 95) << dpi << " " << from << "+" << units;
        EXPECT_GE(run * 96, exact96 - 95) << dpi << " " << from << "+" << units;
      }
    }
  }
}

TEST(DeviceScale, RoundsHalvesUpOnBothSidesOfZeroAndSaturates) {
  const kit::DeviceScale s(144);  // 1.5
  EXPECT_EQ(position(s, 1), 2);    // 1.5
  // Halves go up, not away from zero, which would give -2 here and -5 below. The same direction on
  // both sides keeps the step pattern unbroken across zero.
  EXPECT_EQ(position(s, -1), -1);  // -1.5
  EXPECT_EQ(position(s, -3), -4);  // -4.5
  EXPECT_EQ(position(s, 0), 0);
  EXPECT_EQ(s.lengthToDevice(0), 0);
  // Three times 2000000000 is past the int32_t range, so the product needs a wider type before it
  // is limited.
  EXPECT_EQ(position(kit::DeviceScale(288), 2000000000), INT32_MAX);
  EXPECT_EQ(kit::DeviceScale(0).dpi(), 96);  // no DPI known: the layout's own
}

TEST(DeviceScale, EveryLayoutPointComesBackFromItsDevicePoint) {
  // The round trip relies on scales of at least 1. Below 96 dpi two neighbouring layout points
  // could share a pixel, and one of them couldn't come back.
  for (int32_t dpi : {96, 120, 144, 168, 192, 288}) {  // 1, 1.25, 1.5, 1.75, 2, 3
    const kit::DeviceScale s(dpi);
    for (int32_t v = -300; v <= 600; ++v) {
      // y runs against x, so swapped coordinates would show.
      const LayoutPoint p{v, 600 - v};
      EXPECT_EQ(s.toLayout(s.toDevice(p)), p) << dpi << ": " << v;
    }
  }
  // A device pixel between two layout points goes to the nearer one.
  const kit::DeviceScale twice(192);
  EXPECT_EQ(twice.toLayout({411, 267}), (LayoutPoint{206, 134}));  // 205.5, 133.5: halves up
  EXPECT_EQ(twice.toLayout({409, 265}), (LayoutPoint{205, 133}));
}

}  // namespace
