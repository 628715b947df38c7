/*
 * Checks that decodeFitted, which goes straight from PNG bytes to a fitted picture, agrees with
 * the slower route of decodePng followed by fitPicture. Random pictures are encoded in memory by
 * encodePng and sent down both routes, and the results are compared field by field. Broken input
 * and an empty box are tested separately, as they have no second route to compare with.
 */
#include <gtest/gtest.h>
#include <png.h>

#include <random>

#include "fitted_png.h"
#include "png_decode.h"
#include "png_writer.h"

namespace exui {
namespace {

PngPicture randomPicture(uint32_t width, uint32_t height, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<uint32_t> argb(static_cast<size_t>(width) * height);
  // Clear, solid and in-between alphas, as real pictures have.
  for (uint32_t& p : argb) {
    // The top two bits choose the kind of alpha: 0 is clear, 1 is solid, and 2 or 3 keep v's own
    // top byte, so in-between alphas run from 128 to 255. Clear pixels keep random colour bits,
    // which decoding must drop.
    const uint32_t v = static_cast<uint32_t>(random()), a = v >> 30;
    p = (a == 0 ? 0u : a == 1 ? 0xFF000000u : (v & 0xFF000000u)) | (v & 0x00FFFFFFu);
  }
  return rgbaPicture(width, height, argb);
}

// Row by row, the same fitted picture as the whole picture decoded and then fitted: down,
// up, into boxes of other shapes, the program's own fits, and an interlaced picture.
TEST(DecodeFittedTest, FitsAsTheWholePictureDoes) {
  struct Case { uint32_t width, height; Size box; bool interlaced; };
  const Case cases[] = {
      {762, 544, {104, 96}, false}, {762, 544, {208, 192}, false}, {500, 500, {600, 600}, false},
      {97, 89, {13, 40}, false},    {13, 11, {97, 89}, false},     {1, 30, {5, 5}, false},
      {61, 47, {20, 20}, true},
  };
  uint32_t seed = 1;
  for (const Case& c : cases) {
    PngPicture picture = randomPicture(c.width, c.height, seed++);
    picture.interlaced = c.interlaced;
    const std::vector<uint8_t> png = encodePng(picture);
    const DecodedPng whole = decodePng(png.data(), png.size());
    ASSERT_TRUE(whole.ok) << whole.error;
    const FittedPicture expected = fitPicture(whole.image, c.box);
    const std::optional<FittedPicture> fitted = decodeFitted(png.data(), png.size(), c.box);
    ASSERT_TRUE(fitted) << c.width << "x" << c.height;
    EXPECT_EQ(fitted->box, expected.box);
    EXPECT_EQ(fitted->place, expected.place);
    EXPECT_EQ(fitted->ink, expected.ink);
    EXPECT_EQ(fitted->scaled.size(), expected.scaled.size());
    EXPECT_EQ(fitted->scaled.pixels, expected.scaled.pixels)
        << c.width << "x" << c.height << " into " << c.box.width << "x" << c.box.height;
  }
}

TEST(DecodeFittedTest, WhatDoesNotDecodeGivesNothing) {
  const std::vector<uint8_t> png = encodePng(randomPicture(40, 30, 9));
  // Cuts fall at nothing, inside the 8-byte signature, in the pixel data and halfway. The last one
  // loses the 12-byte IEND chunk and one CRC byte before it.
  for (size_t keep : {size_t{0}, size_t{7}, size_t{60}, png.size() / 2, png.size() - 13}) {
    const std::vector<uint8_t> cut(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(keep));
    EXPECT_FALSE(decodeFitted(cut.data(), cut.size(), {20, 20})) << keep << " bytes";
  }
  EXPECT_FALSE(decodeFitted(nullptr, 0, {20, 20}));
  // An empty box is no failure: the optional holds a result whose scaled image is empty.
  EXPECT_TRUE(decodeFitted(png.data(), png.size(), {0, 0})->scaled.empty());
}

}  // namespace
}  // namespace exui
