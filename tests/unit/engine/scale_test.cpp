#include <gtest/gtest.h>

#include "fit.h"
#include "pixel.h"

namespace exui {
namespace {

uint32_t grey(uint32_t v) { return 0xFF000000u | v << 16 | v << 8 | v; }

TEST(ScaleAreaTest, HalvingAveragesEachBlockOfFour) {
  Image src(4, 4);
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 4; ++x)
      src.at(x, y) = premultiply(static_cast<uint32_t>(16 * x + 3 * y), static_cast<uint32_t>(60 * y),
                                 static_cast<uint32_t>(200 - 10 * x), static_cast<uint32_t>(255 - 50 * x));
  const Image out = scaleArea(src, {2, 2});
  ASSERT_EQ(out.size(), (Size{2, 2}));
  for (int32_t y = 0; y < 2; ++y)
    for (int32_t x = 0; x < 2; ++x)
      for (int shift = 0; shift < 32; shift += 8) {
        uint32_t sum = 0;
        for (int32_t dy = 0; dy < 2; ++dy)
          for (int32_t dx = 0; dx < 2; ++dx) sum += (src.at(2 * x + dx, 2 * y + dy) >> shift) & 0xFF;
        EXPECT_EQ((out.at(x, y) >> shift) & 0xFF, (sum + 2) / 4) << x << "," << y << " bit " << shift;
      }
}

TEST(ScaleAreaTest, ThreeToTwoWeighsTheSharedPixelByItsOverlap) {
  Image src(3, 1);
  src.pixels = {grey(0), grey(90), grey(255)};
  const Image out = scaleArea(src, {2, 1});
  EXPECT_EQ(out.at(0, 0), grey(30));   // (2*0 + 90) / 3
  EXPECT_EQ(out.at(1, 0), grey(200));  // (90 + 2*255) / 3
}

TEST(ScaleAreaTest, TransparentNeighboursAddNoColour) {
  Image src(2, 1);
  src.pixels = {0u, 0xFFFF0000u};
  const Image out = scaleArea(src, {1, 1});
  EXPECT_EQ(out.at(0, 0), 0x80800000u);  // half-covered pure red, no dark fringe
}

TEST(ScaleAreaTest, UpscalingRepeatsAndBlendsAtSeams) {
  Image src(2, 1);
  src.pixels = {grey(10), grey(110)};
  const Image out = scaleArea(src, {3, 2});
  for (int32_t y = 0; y < 2; ++y) {
    EXPECT_EQ(out.at(0, y), grey(10));
    EXPECT_EQ(out.at(1, y), grey(60));
    EXPECT_EQ(out.at(2, y), grey(110));
  }
}

TEST(ScaleAreaTest, SameSizeIsAnExactCopyAndEmptyGivesEmpty) {
  Image src(5, 3);
  for (uint32_t i = 0; i < src.pixels.size(); ++i)
    src.pixels[i] = premultiply(7 * i, 255 - i, 3 * i, 128 + i);
  EXPECT_EQ(scaleArea(src, {5, 3}).pixels, src.pixels);
  EXPECT_TRUE(scaleArea(src, {0, 3}).empty());
  EXPECT_TRUE(scaleArea(Image(), {4, 4}).empty());
}

TEST(InkBoundsTest, CoversEveryPixelWithAlpha) {
  Image img(6, 5);
  EXPECT_TRUE(inkBounds(img).empty());
  img.at(1, 3) = 0x01010101u;
  img.at(4, 1) = 0xFF000000u;
  EXPECT_EQ(inkBounds(img), (Rect{1, 1, 5, 4}));
}

}  // namespace
}  // namespace exui
