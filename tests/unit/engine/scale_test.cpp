/*
 * Checks scaleArea and inkBounds on small pictures worked out by hand, then checks scaleArea
 * against a slow reference on random pictures of many sizes. The reference, scaledByDefinition,
 * weighs each source pixel by its exact overlap with the target pixel and uses integers
 * throughout. Comparisons are exact, with no tolerance, so a change of rounding by one level in
 * one channel fails a test.
 */
#include <gtest/gtest.h>

#include <random>

#include "fit.h"
#include "pixel.h"

namespace exui {
namespace {

// Opaque, so all four bytes are already in premultiplied form. v must be at most 255, as a larger
// value would spill into the next channel.
uint32_t grey(uint32_t v) { return 0xFF000000u | v << 16 | v << 8 | v; }

TEST(ScaleAreaTest, HalvingAveragesEachBlockOfFour) {
  Image src(4, 4);
  // The factors keep every argument within a byte: at x = 3, y = 3 they are 57, 180, 170 and 105.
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
        // Adding 2 before dividing by 4 rounds halves up: a sum of 6 gives 2, a sum of 5 gives 1.
        EXPECT_EQ((out.at(x, y) >> shift) & 0xFF, (sum + 2) / 4) << x << "," << y << " bit " << shift;
      }
}

TEST(ScaleAreaTest, ThreeToTwoWeighsTheSharedPixelByItsOverlap) {
  Image src(3, 1);
  src.pixels = {grey(0), grey(90), grey(255)};
  // Each target pixel covers one and a half source pixels, so the outer one weighs 2 and the
  // shared middle one 1, out of 3.
  const Image out = scaleArea(src, {2, 1});
  EXPECT_EQ(out.at(0, 0), grey(30));   // (2*0 + 90) / 3
  EXPECT_EQ(out.at(1, 0), grey(200));  // (90 + 2*255) / 3
}

TEST(ScaleAreaTest, TransparentNeighboursAddNoColour) {
  Image src(2, 1);
  src.pixels = {0u, 0xFFFF0000u};
  const Image out = scaleArea(src, {1, 1});
  // Alpha and red both average to (0 + 255 + 1) / 2 = 128. Red equal to alpha is still full red in
  // premultiplied form.
  EXPECT_EQ(out.at(0, 0), 0x80800000u);  // half-covered pure red, no dark fringe
}

TEST(ScaleAreaTest, UpscalingRepeatsAndBlendsAtSeams) {
  Image src(2, 1);
  src.pixels = {grey(10), grey(110)};
  const Image out = scaleArea(src, {3, 2});
  for (int32_t y = 0; y < 2; ++y) {
    EXPECT_EQ(out.at(0, y), grey(10));
    // In sixths of the width, the middle target pixel spans 2 to 4 and the source seam lies at 3,
    // so both greys count equally: (10 + 110) / 2.
    EXPECT_EQ(out.at(1, y), grey(60));
    EXPECT_EQ(out.at(2, y), grey(110));
  }
}

TEST(ScaleAreaTest, SameSizeIsAnExactCopyAndEmptyGivesEmpty) {
  Image src(5, 3);
  // i ends at 14, so the arguments stay within a byte without masking.
  for (uint32_t i = 0; i < src.pixels.size(); ++i)
    src.pixels[i] = premultiply(7 * i, 255 - i, 3 * i, 128 + i);
  EXPECT_EQ(scaleArea(src, {5, 3}).pixels, src.pixels);
  // One zero side is enough to make the result empty, and an empty source stays empty whatever
  // size is asked for.
  EXPECT_TRUE(scaleArea(src, {0, 3}).empty());
  EXPECT_TRUE(scaleArea(Image(), {4, 4}).empty());
}

// The definition itself, one target pixel at a time: the overlap of each source pixel
// with the target pixel, in units of 1/(S*D) per axis, over the whole area.
Image scaledByDefinition(const Image& src, Size to) {
  Image out(to.width, to.height);
  const int64_t sw = src.width, sh = src.height, tw = to.width, th = to.height;
  const auto overlap = [](int64_t t, int64_t s, int64_t S, int64_t D) {
    // On a line of S*D units a target pixel is S long and a source pixel D long. With S = 3 and D
    // = 2, target 0 spans 0 to 3 and source 1 spans 2 to 4, which overlap by 1. The outer max
    // turns pixels that don't touch into 0.
    return std::max<int64_t>(0, std::min((t + 1) * S, (s + 1) * D) - std::max(t * S, s * D));
  };
  for (int64_t ty = 0; ty < th; ++ty)
    for (int64_t tx = 0; tx < tw; ++tx) {
      uint64_t sum[4] = {0, 0, 0, 0};
      // Starts at the source row holding the target's upper edge and stops at the first row that
      // begins at or past its lower edge. From 3 to 2, target 1 visits sources 1 and 2.
      for (int64_t sy = ty * sh / th; sy < sh && sy * th < (ty + 1) * sh; ++sy)
        for (int64_t sx = tx * sw / tw; sx < sw && sx * tw < (tx + 1) * sw; ++sx) {
          const uint64_t w = static_cast<uint64_t>(overlap(tx, sx, sw, tw) * overlap(ty, sy, sh, th));
          const uint32_t p = src.at(static_cast<int32_t>(sx), static_cast<int32_t>(sy));
          for (int c = 0; c < 4; ++c) sum[c] += ((p >> (24 - 8 * c)) & 0xFF) * w;
        }
      // The overlaps of one target pixel add up to sw across and sh down, so this is the total
      // weight, whatever the target size.
      const uint64_t area = static_cast<uint64_t>(sw * sh);
      uint32_t pixel = 0;
      // Channel 0 is the top byte here and in the sum above, so shifting left puts the channels
      // back in their order.
      for (int c = 0; c < 4; ++c) pixel = (pixel << 8) | static_cast<uint32_t>((sum[c] + area / 2) / area);
      out.at(static_cast<int32_t>(tx), static_cast<int32_t>(ty)) = pixel;
    }
  return out;
}

// Down, up, one axis each way, prime sizes whose seams never line up, single rows and
// columns, and the program's own fits (the fish at 96 and 192 dpi, the stick at 3x).
TEST(ScaleAreaTest, MatchesTheDefinitionAtEverySize) {
  struct Case { Size from, to; };
  const Case cases[] = {
      {{762, 544}, {104, 74}}, {{762, 544}, {208, 148}}, {{500, 500}, {600, 600}},
      {{97, 89}, {13, 11}},    {{13, 11}, {97, 89}},     {{50, 7}, {7, 50}},
      {{1, 40}, {3, 9}},       {{40, 1}, {9, 3}},        {{31, 29}, {31, 30}},
      {{5, 5}, {1, 1}},        {{2, 3}, {200, 1}},
  };
  // A fixed seed gives the same pictures on every run, so a failure can be repeated.
  std::mt19937 random(7);
  for (const Case& c : cases) {
    Image src(c.from.width, c.from.height);
    for (uint32_t& p : src.pixels) {
      const uint32_t v = static_cast<uint32_t>(random());
      p = premultiply(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF, v >> 24);
    }
    EXPECT_EQ(scaleArea(src, c.to).pixels, scaledByDefinition(src, c.to).pixels)
        << c.from.width << "x" << c.from.height << " to " << c.to.width << "x" << c.to.height;
  }
}

// Above about 16.8 million source pixels the sums no longer fit in 32 bits.
TEST(ScaleAreaTest, AHugePictureStaysExact) {
  // 4200 * 4100 * 255 is 4,391,100,000, just past the 32-bit limit of 4,294,967,295.
  const Image src(4200, 4100, 0xFFFFFFFFu);
  const Image out = scaleArea(src, {3, 2});
  EXPECT_EQ(out.pixels, std::vector<uint32_t>(6, 0xFFFFFFFFu));
}

TEST(InkBoundsTest, CoversEveryPixelWithAlpha) {
  Image img(6, 5);
  EXPECT_TRUE(inkBounds(img).empty());
  img.at(1, 3) = 0x01010101u;
  img.at(4, 1) = 0xFF000000u;
  // Right and bottom are exclusive: the furthest pixels are at x = 4 and y = 3, giving 5 and 4. An
  // alpha of 1 already counts as ink.
  EXPECT_EQ(inkBounds(img), (Rect{1, 1, 5, 4}));
}

}  // namespace
}  // namespace exui
