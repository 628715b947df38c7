/*
 * Checks the pixel-level drawing routines: turned pictures, opacity, solid rectangles and coverage
 * masks. Turns are tested in two ways, by exact texel positions at quarter turns and against a
 * separate floating-point bilinear sampler at free angles. Other tests draw the same picture by
 * two routes and require identical pixels, or compare single pixels with values worked out by
 * hand. A new Image without a fill colour is transparent zero, which several expectations rely on.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

#include "fill_mask.h"
#include "pixel.h"
#include "rotate.h"

namespace exui {
namespace {

// 4 x 2, every texel different and opaque, so any mirror or wrong turn shows.
Image asymmetric() {
  Image img(4, 2);
  for (int32_t j = 0; j < 2; ++j)
    for (int32_t i = 0; i < 4; ++i)
      img.at(i, j) = 0xFF000000u | static_cast<uint32_t>(40 * i + 1) << 16 | static_cast<uint32_t>(100 * j + 7);
  // Red depends on the column alone and blue on the row alone: texel (2, 1) has red 81 and blue
  // 107.
  return img;
}

// One turn and the target pixel it should give each texel of the 4 x 2 picture, centred at (4, 4).
struct QuarterTurn {
  double degrees;
  std::function<Point(int32_t, int32_t)> lands;  // where source texel (i, j) ends up
};

class QuarterTurnTest : public testing::TestWithParam<QuarterTurn> {};

// Centre (4, 4) of an 8 x 8 target: texel centres land exactly on pixel centres.
TEST_P(QuarterTurnTest, MovesEveryTexelExactly) {
  const Image src = asymmetric();
  Image dst(8, 8);
  drawRotated(dst, dst.rect(), src, 4.0, 4.0, GetParam().degrees, 255);
  Image expected(8, 8);
  for (int32_t j = 0; j < 2; ++j)
    for (int32_t i = 0; i < 4; ++i) {
      const Point p = GetParam().lands(i, j);
      expected.at(p.x, p.y) = src.at(i, j);
    }
  EXPECT_EQ(dst.pixels, expected.pixels);
}

// Unturned, the picture covers columns 2 to 5 and rows 3 to 4. At 90 degrees texel (3, 0), the
// right end of the top row, lands on (4, 5), and at -90 on (3, 2). 450 must match 90, so a full
// extra turn changes nothing.
INSTANTIATE_TEST_SUITE_P(
    Angles, QuarterTurnTest,
    testing::Values(QuarterTurn{0, [](int32_t i, int32_t j) { return Point{2 + i, 3 + j}; }},
                    // Clockwise on screen: the right end goes down.
                    QuarterTurn{90, [](int32_t i, int32_t j) { return Point{4 - j, 2 + i}; }},
                    QuarterTurn{-90, [](int32_t i, int32_t j) { return Point{3 + j, 5 - i}; }},
                    QuarterTurn{450, [](int32_t i, int32_t j) { return Point{4 - j, 2 + i}; }}));

// Plain double-precision bilinear turn, written independently of the fixed-point code.
uint32_t referencePixel(const Image& src, double cx, double cy, double degrees, int32_t x, int32_t y) {
  const double a = degrees * std::numbers::pi / 180.0;
  // Works backwards from the target: the pixel's centre is turned by the opposite angle into
  // source coordinates, where whole numbers are texel centres. For a 4 x 2 source centred at (4,
  // 4) and unturned, pixel (2, 3) gives dx -1.5 and dy -0.5, hence u = 0 and v = 0, the first
  // texel.
  const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
  const double u = std::cos(a) * dx + std::sin(a) * dy + src.width / 2.0 - 0.5;
  const double v = -std::sin(a) * dx + std::cos(a) * dy + src.height / 2.0 - 0.5;
  const double fu = std::floor(u), fv = std::floor(v);
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    double sum = 0;
    for (int k = 0; k < 4; ++k) {
      // The low bit of k picks the left or right texel and the high bit the upper or lower one. At
      // u = 2.25 and v = 1.5, texel (2, 1) weighs 0.75 * 0.5 = 0.375.
      const int32_t i = static_cast<int32_t>(fu) + (k & 1), j = static_cast<int32_t>(fv) + (k >> 1);
      // Neighbours outside the source count as transparent, so the picture's edges fade out
      // instead of repeating their last texel.
      if (i < 0 || j < 0 || i >= src.width || j >= src.height) continue;
      const double w = ((k & 1) ? u - fu : 1 - (u - fu)) * ((k >> 1) ? v - fv : 1 - (v - fv));
      sum += w * ((src.at(i, j) >> shift) & 0xFF);
    }
    out |= static_cast<uint32_t>(std::lround(sum)) << shift;
  }
  return out;
}

class FreeAngleTest : public testing::TestWithParam<double> {};

TEST_P(FreeAngleTest, MatchesBilinearReference) {
  Image src(9, 5);  // odd sizes and a half-pixel centre on purpose
  for (int32_t j = 0; j < 5; ++j)
    for (int32_t i = 0; i < 9; ++i)
      src.at(i, j) = premultiply(static_cast<uint32_t>(25 * i), static_cast<uint32_t>(50 * j), 90,
                                 static_cast<uint32_t>(135 + 15 * j - 5 * i));
  Image dst(16, 16);
  drawRotated(dst, dst.rect(), src, 7.5, 8.25, GetParam(), 255);
  for (int32_t y = 0; y < 16; ++y)
    for (int32_t x = 0; x < 16; ++x) {
      const uint32_t want = referencePixel(src, 7.5, 8.25, GetParam(), x, y), got = dst.at(x, y);
      // Each channel may differ by up to 2 of 255, which leaves room for fixed-point rounding. The
      // target starts transparent and opacity is full, so the drawn pixel can be compared with the
      // sample directly.
      for (int shift = 0; shift < 32; shift += 8)
        ASSERT_NEAR(static_cast<int>((got >> shift) & 0xFF), static_cast<int>((want >> shift) & 0xFF), 2)
            << "pixel " << x << "," << y;
      ASSERT_LE((got >> 16) & 0xFF, got >> 24) << "stays premultiplied at " << x << "," << y;
    }
}

// Even the 0.0 case interpolates: with the centre at 8.25 and five rows, v is y - 5.75, so rows
// blend by quarters while columns fall exactly on texels.
INSTANTIATE_TEST_SUITE_P(Angles, FreeAngleTest, testing::Values(-20.0, -50.0, 33.0, 0.0));

// A bar from the centre to the right edge, like the stick: its far end must swing up for
// negative angles and down for positive ones.
TEST(RotateDirectionTest, PositiveTurnsClockwiseOnScreen) {
  Image bar(41, 41);
  for (int32_t j = 19; j < 22; ++j)
    for (int32_t i = 20; i < 41; ++i) bar.at(i, j) = 0xFFFFFFFFu;
  for (double degrees : {-20.0, -50.0, 30.0}) {
    Image dst(41, 41);
    drawRotated(dst, dst.rect(), bar, 20.5, 20.5, degrees, 255);
    const double a = degrees * std::numbers::pi / 180.0;
    // Looks 15 pixels from the centre along the turned bar, or along its mirror image when sinSign
    // is -1. At -20 degrees the bar is expected at (34, 15) and the mirror point is (34, 25). The
    // bar is three pixels thick, so the first point lies in its solid part.
    const auto at = [&](double sinSign) {
      return dst.at(static_cast<int32_t>(20.5 + 15 * std::cos(a)),
                    static_cast<int32_t>(20.5 + sinSign * 15 * std::sin(a)));
    };
    EXPECT_EQ(alphaOf(at(1)), 255u) << degrees;
    EXPECT_EQ(at(-1), 0u) << degrees;  // the mirror image stays empty
  }
}

TEST(RotateTest, TouchesOnlyTheClip) {
  Image src(6, 6, 0xFF00FF00u);
  Image dst(10, 10, 0xFF123456u);
  // Right and bottom are exclusive, so this allows columns 3 to 5 and rows 4 to 8, well within
  // what the turned picture would cover.
  const Rect clip{3, 4, 6, 9};
  drawRotated(dst, clip, src, 5.0, 5.0, -20.0, 255);
  for (int32_t y = 0; y < 10; ++y)
    for (int32_t x = 0; x < 10; ++x) {
      if (!clip.contains({x, y})) {
        ASSERT_EQ(dst.at(x, y), 0xFF123456u) << x << "," << y;
      }
    }
  // Shows that something was drawn inside the clip; without it, drawing nothing would pass.
  EXPECT_EQ(dst.at(4, 5), 0xFF00FF00u);
}

TEST(RotateTest, InkBoundsSkipNothingVisible) {
  Image src(12, 12);
  for (int32_t j = 3; j < 6; ++j)
    for (int32_t i = 5; i < 11; ++i) src.at(i, j) = premultiply(200, 10, 90, static_cast<uint32_t>(40 * i - 20));
  Image whole(20, 20, 0xFF808080u), narrowed(20, 20, 0xFF808080u);
  drawRotated(whole, whole.rect(), src, 9.3, 10.7, -50.0, 200);
  // The rectangle is exactly the block of painted texels. Bilinear sampling spreads colour a
  // little beyond that block, so bounds applied too tightly would lose edge pixels and show up as
  // a difference.
  drawRotated(narrowed, narrowed.rect(), src, Rect{5, 3, 11, 6}, 9.3, 10.7, -50.0, 200);
  EXPECT_EQ(whole.pixels, narrowed.pixels);
}

// A picture kept as its ink box draws and hit-tests exactly as the whole picture: at quarter
// and free turns, whole-pixel and fractional centres, the ink touching an edge or not.
struct InkOnlyCase {
  double degrees, centerX, centerY;
  Rect ink;  // where the source has ink, in a 14 x 12 picture
};

class InkOnlyTest : public testing::TestWithParam<InkOnlyCase> {};

TEST_P(InkOnlyTest, DrawsAndSamplesAsTheWholePicture) {
  const InkOnlyCase c = GetParam();
  Image src(14, 12);
  for (int32_t j = c.ink.top; j < c.ink.bottom; ++j)
    for (int32_t i = c.ink.left; i < c.ink.right; ++i)
      src.at(i, j) = premultiply(static_cast<uint32_t>(17 * i), static_cast<uint32_t>(9 * j), 90,
                                 static_cast<uint32_t>(60 + 13 * i + 7 * j) % 256);
  // For ink {3, 2, 11, 6} the margin is {2, 1, 12, 7}, so 10 x 6 texels are kept out of 14 x 12.
  // The extra texel gives edge samples the same neighbours as in the whole picture. Ink {0, 0, 14,
  // 5} can grow only downwards, to {0, 0, 14, 6}.
  const InkPicture kept = keepInk(src, c.ink);
  EXPECT_EQ(kept.ink, c.ink);
  // The ink and one texel around it, within the picture.
  const Rect margin = Rect{c.ink.left - 1, c.ink.top - 1, c.ink.right + 1, c.ink.bottom + 1}
                          .intersected(src.rect());
  EXPECT_EQ(Rect::at(kept.origin, kept.pixels.size()), margin);
  Image whole(24, 24, 0xFF808080u), part(24, 24, 0xFF808080u);
  drawRotated(whole, whole.rect(), src, c.ink, c.centerX, c.centerY, c.degrees, 230);
  drawRotated(part, part.rect(), kept, c.centerX, c.centerY, c.degrees, 230);
  EXPECT_EQ(whole.pixels, part.pixels);
  // Sampling is compared over the whole target, including pixels that the picture does not reach,
  // where both forms must also agree.
  for (int32_t y = 0; y < 24; ++y)
    for (int32_t x = 0; x < 24; ++x)
      ASSERT_EQ(rotatedPixel(src, c.centerX, c.centerY, c.degrees, {x, y}),
                rotatedPixel(kept, c.centerX, c.centerY, c.degrees, {x, y}))
          << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(
    Turns, InkOnlyTest,
    testing::Values(InkOnlyCase{0.0, 12.0, 11.0, {3, 2, 11, 6}},
                    InkOnlyCase{90.0, 12.0, 11.0, {3, 2, 11, 6}},
                    InkOnlyCase{0.0, 12.3, 11.6, {3, 2, 11, 6}},
                    InkOnlyCase{-50.0, 11.2, 12.7, {3, 2, 11, 6}},
                    InkOnlyCase{-20.0, 12.0, 12.0, {0, 0, 14, 5}},
                    InkOnlyCase{33.0, 10.5, 13.5, {9, 7, 14, 12}}));

struct OpacityCase {
  uint32_t src, dst, opacity, expected;
};

class OpacityTest : public testing::TestWithParam<OpacityCase> {};

TEST_P(OpacityTest, MultipliesThenComposesOver) {
  const OpacityCase& c = GetParam();
  Image src(1, 1, c.src), dst(1, 1, c.dst);
  // A single texel centred on the single pixel and not turned is sampled exactly, so only opacity
  // and composition affect the result.
  drawRotated(dst, dst.rect(), src, 0.5, 0.5, 0, c.opacity);
  EXPECT_EQ(dst.at(0, 0), c.expected);
}

// In the first case 0xFF, 0x80, 0x40 and 0x20 are scaled by 128/255 to 0x80, 0x40, 0x20 and 0x10.
// In the second, black at alpha 128 leaves 127/255 of white, so each colour is 0x7F and alpha is
// 128 + 127 = 255. Opacity 0 must leave the target untouched.
INSTANTIATE_TEST_SUITE_P(
    Cases, OpacityTest,
    testing::Values(OpacityCase{0xFF804020u, 0, 128, 0x80402010u},
                    OpacityCase{0xFF000000u, 0xFFFFFFFFu, 128, 0xFF7F7F7Fu},
                    OpacityCase{0x80800000u, 0xFF0000FFu, 255, 0xFF80007Fu},
                    OpacityCase{0xFF804020u, 0xFF112233u, 0, 0xFF112233u},
                    OpacityCase{0xFF804020u, 0xFF112233u, 255, 0xFF804020u}));

TEST(PixelTest, ScalingIsExactRoundingAndKeepsPremultiplication) {
  // The colour x never exceeds the alpha a, so each input is validly premultiplied. With a = 102
  // and x = 100, scaling by 77 gives alpha 31 and colour 30, still in order.
  for (uint32_t a = 0; a < 256; a += 3)
    for (uint32_t x = 0; x <= a; x += 5) {
      const uint32_t p = a << 24 | x << 16 | x << 8 | x;
      const uint32_t want = static_cast<uint32_t>(std::lround(x * 77 / 255.0));
      ASSERT_EQ((scalePixel(p, 77) >> 8) & 0xFF, want);
      ASSERT_LE(scalePixel(p, 77) & 0xFF, scalePixel(p, 77) >> 24);
    }
  EXPECT_EQ(premultiplied(0x00FFFFFFu), 0u);  // alpha 0 carries no colour
}

TEST(FillRectTest, FillsOnlyInsideTheImageAndIsOpaque) {
  Image dst(4, 3, 0x11111111u);
  // The rectangle hangs over the left and bottom edges, leaving columns 0 to 1 and rows 1 to 2 to
  // fill. The colour's alpha byte is 0, yet the result must have 0xFF.
  fillRect(dst, {-2, 1, 2, 10}, 0x00ABCDEFu);
  for (int32_t y = 0; y < 3; ++y)
    for (int32_t x = 0; x < 4; ++x)
      EXPECT_EQ(dst.at(x, y), (x < 2 && y >= 1) ? 0xFFABCDEFu : 0x11111111u);
}

struct MaskCase {
  uint8_t coverage;
  uint32_t opacity;
  uint32_t expected;  // over white
};

class MaskTest : public testing::TestWithParam<MaskCase> {};

// The program's "black" is 0xFE000000: alpha 254, so full ink leaves 1/255 of white.
TEST_P(MaskTest, ColourAlphaTimesCoverageTimesOpacity) {
  Mask m{1, 1, {GetParam().coverage}};
  Image dst(1, 1, 0xFFFFFFFFu);
  drawMask(dst, dst.rect(), m, {0, 0}, 0xFE000000u, GetParam().opacity);
  EXPECT_EQ(dst.at(0, 0), GetParam().expected);
}

// With coverage 128, alpha is 254 * 128 / 255, which rounds to 127, and black at that alpha leaves
// 255 - 127 = 128 of white, or 0x80. Swapping coverage and opacity gives the same result, and
// either one at 0 leaves the target as it was.
INSTANTIATE_TEST_SUITE_P(Cases, MaskTest,
                         testing::Values(MaskCase{255, 255, 0xFF010101u}, MaskCase{128, 255, 0xFF808080u},
                                         MaskCase{255, 128, 0xFF808080u}, MaskCase{255, 0, 0xFFFFFFFFu},
                                         MaskCase{0, 255, 0xFFFFFFFFu}));

TEST(MaskTest, PlacedAndClipped) {
  Mask m{3, 2, std::vector<uint8_t>(6, 255)};
  Image dst(5, 5);
  // Placed at (1, 2), the 3 x 2 mask would cover columns 1 to 3 and rows 2 to 3; the clip ends
  // before column 3 and cuts its last column off.
  drawMask(dst, {0, 0, 3, 5}, m, {1, 2}, 0xFF00FF00u, 255);
  for (int32_t y = 0; y < 5; ++y)
    for (int32_t x = 0; x < 5; ++x)
      EXPECT_EQ(dst.at(x, y), (x >= 1 && x < 3 && y >= 2 && y < 4) ? 0xFF00FF00u : 0u) << x << "," << y;
}

}  // namespace
}  // namespace exui
