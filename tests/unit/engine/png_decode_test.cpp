/*
 * Feeds decodePng PNG streams that encodePng builds in memory, so no picture files are needed.
 * Good streams are compared pixel by pixel with premultiplied(), with a second decode, or with
 * values worked out by hand. Damaged, truncated and oversized streams go through expectFailure,
 * which wants an error text and an empty image. The chunk tests edit a finished stream with
 * chunkOffset and withChunk.
 */
#include <gtest/gtest.h>
#include <png.h>

#include <random>

#include "pixel.h"
#include "png_decode.h"
#include "png_writer.h"

namespace exui {
namespace {

DecodedPng decode(const std::vector<uint8_t>& bytes) { return decodePng(bytes.data(), bytes.size()); }

// Straight RGBA test colours including the alpha-0 case that must lose its colour.
const std::vector<uint32_t> kColours = {0xFFFF0000u, 0x80C86432u, 0x00FFFFFFu, 0xFF00FF00u,
                                        0x010000FFu, 0xFFFFFFFFu};

TEST(PngDecodeTest, RgbaComesOutPremultiplied) {
  const DecodedPng png = decode(encodePng(rgbaPicture(3, 2, kColours)));
  ASSERT_TRUE(png.ok) << png.error;
  ASSERT_EQ(png.image.size(), (Size{3, 2}));
  for (size_t i = 0; i < kColours.size(); ++i) EXPECT_EQ(png.image.pixels[i], premultiplied(kColours[i])) << i;
  EXPECT_EQ(png.image.pixels[1], 0x80643219u);  // 200, 100, 50 at alpha 128
  // White at alpha 0 must become plain zero, since a premultiplied channel cannot exceed its
  // alpha.
  EXPECT_EQ(png.image.pixels[2], 0u);
}

// Every alpha against channels at the ends and in between, each pixel exactly as the
// engine's own premultiplication makes it.
TEST(PngDecodeTest, EveryAlphaPremultipliesExactly) {
  std::vector<uint32_t> colours;
  // Seven colours for each alpha fill one row of the 7 x 256 picture, so the row number is the
  // alpha. Green runs against red and blue is scrambled, so swapped channels show up: v = 200
  // gives red 200, green 55, blue 120.
  for (uint32_t a = 0; a < 256; ++a)
    for (uint32_t v : {0u, 1u, 127u, 128u, 200u, 254u, 255u})
      colours.push_back(a << 24 | v << 16 | (255 - v) << 8 | (v * 7 & 0xFF));
  const DecodedPng png = decode(encodePng(rgbaPicture(7, 256, colours)));
  ASSERT_TRUE(png.ok) << png.error;
  for (size_t i = 0; i < colours.size(); ++i)
    ASSERT_EQ(png.image.pixels[i], premultiplied(colours[i])) << std::hex << colours[i];
}

TEST(PngDecodeTest, InterlacedDecodesTheSame) {
  // At 3 x 2 the second, third and fifth of Adam7's seven passes hold no pixels, so this also
  // covers skipping empty passes.
  PngPicture p = rgbaPicture(3, 2, kColours);
  const DecodedPng plain = decode(encodePng(p));
  p.interlaced = true;
  const DecodedPng interlaced = decode(encodePng(p));
  ASSERT_TRUE(interlaced.ok) << interlaced.error;
  EXPECT_EQ(interlaced.image.pixels, plain.image.pixels);
}

struct ColourTypeCase {
  const char* name;
  PngPicture picture;
  std::vector<uint32_t> expected;  // premultiplied
};

// The rows must already be packed as the colour type and depth require, all of equal length,
// because encodePng finds the row length by dividing by the height.
PngPicture picture(uint32_t w, uint32_t h, int type, int depth, std::vector<uint8_t> rows) {
  PngPicture p;
  p.width = w, p.height = h, p.colorType = type, p.bitDepth = depth, p.rows = std::move(rows);
  return p;
}

std::vector<ColourTypeCase> colourTypeCases() {
  std::vector<ColourTypeCase> cases;
  cases.push_back({"grey8", picture(2, 1, PNG_COLOR_TYPE_GRAY, 8, {77, 255}), {0xFF4D4D4Du, 0xFFFFFFFFu}});
  // 0xA0 is 1010 0000 in binary: the top three bits are the pixels 1, 0, 1, and the other five are
  // padding.
  cases.push_back({"grey1", picture(3, 1, PNG_COLOR_TYPE_GRAY, 1, {0xA0}), {0xFFFFFFFFu, 0xFF000000u, 0xFFFFFFFFu}});
  cases.push_back({"greyAlpha", picture(1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {200, 128}), {0x80646464u}});
  // Grey 10 equals the key and vanishes, while its neighbour 11 (0x0B) stays opaque: the key is an
  // exact match.
  PngPicture key = picture(2, 1, PNG_COLOR_TYPE_GRAY, 8, {10, 11});
  key.trnsKey = true, key.keyGrey = 10;
  cases.push_back({"greyKey", key, {0u, 0xFF0B0B0Bu}});
  cases.push_back({"rgb8", picture(1, 1, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3}), {0xFF010203u}});
  // The two pixels differ in blue alone, so a key compared on fewer than three channels would
  // wrongly clear the second.
  PngPicture rgbKey = picture(2, 1, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3, 1, 2, 4});
  rgbKey.trnsKey = true, rgbKey.keyRed = 1, rgbKey.keyGreen = 2, rgbKey.keyBlue = 3;
  cases.push_back({"rgbKey", rgbKey, {0u, 0xFF010204u}});
  // 16-bit samples keep their high byte; rows are little-endian here (png_set_swap).
  cases.push_back({"rgba16", picture(1, 1, PNG_COLOR_TYPE_RGB_ALPHA, 16, {0x12, 0xAB, 0xFF, 0x01, 0, 0x40, 0xFF, 0xFF}),
                   {0xFFAB0140u}});
  // The sample is 0x7F99 and keeps 0x7F; with its bytes swapped it would give 0x99. In the case
  // above, red, green and blue are 0xAB12, 0x01FF and 0x4000, and rounding instead of cutting
  // would turn the green into 0x02.
  cases.push_back({"grey16", picture(1, 1, PNG_COLOR_TYPE_GRAY, 16, {0x99, 0x7F}), {0xFF7F7F7Fu}});
  PngPicture pal = picture(4, 1, PNG_COLOR_TYPE_PALETTE, 2, {0x1B});  // indices 0 1 2 3
  pal.palette = {255, 0, 0, 0, 255, 0, 0, 0, 255, 200, 100, 50};
  pal.trnsAlpha = {255, 0, 128};  // the fourth entry stays opaque
  // Entry 1 has alpha 0 and loses its green; entry 2 is blue 255 at alpha 128, which premultiplies
  // to 0x80.
  cases.push_back({"paletteTrns", pal, {0xFFFF0000u, 0u, 0x80000080u, 0xFFC86432u}});
  return cases;
}

class ColourTypeTest : public testing::TestWithParam<ColourTypeCase> {};

TEST_P(ColourTypeTest, ExpandsToPremultipliedRgba) {
  const std::vector<uint8_t> bytes = encodePng(GetParam().picture);
  // encodePng returns nothing when libpng rejects the picture, so a badly built case stops here
  // and is not blamed on the decoder.
  ASSERT_FALSE(bytes.empty());
  const DecodedPng png = decode(bytes);
  ASSERT_TRUE(png.ok) << png.error;
  EXPECT_EQ(png.image.pixels, GetParam().expected);
}

// The name becomes part of the test's name, so it must be unique and hold letters and digits only.
INSTANTIATE_TEST_SUITE_P(Cases, ColourTypeTest, testing::ValuesIn(colourTypeCases()),
                         [](const auto& param) { return std::string(param.param.name); });

// A failure must also leave no half-decoded pixels behind. The label tells apart the many inputs
// that loops pass through here.
void expectFailure(const std::vector<uint8_t>& bytes, const char* what) {
  const DecodedPng png = decode(bytes);
  EXPECT_FALSE(png.ok) << what;
  EXPECT_FALSE(png.error.empty()) << what;
  EXPECT_TRUE(png.image.pixels.empty()) << what;
}

TEST(PngDecodeTest, NothingAtAllFails) {
  EXPECT_FALSE(decodePng(nullptr, 0).ok);
  // The byte is the right start of a signature, but the length of 0 says that it is not there to
  // be read.
  const uint8_t one = 0x89;
  EXPECT_FALSE(decodePng(&one, 0).ok);
  expectFailure({0x89, 'P', 'N', 'G'}, "signature cut short");
}

TEST(PngDecodeTest, EveryTruncationFails) {
  const std::vector<uint8_t> good = encodePng(rgbaPicture(3, 2, kColours));
  ASSERT_TRUE(decode(good).ok);
  // The longest cut lacks just the last byte of IEND's CRC, so having all the pixels is not enough
  // for success.
  for (size_t length = 0; length < good.size(); ++length)
    expectFailure(std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(length)),
                  ("cut at " + std::to_string(length)).c_str());
}

TEST(PngDecodeTest, BadCrcOfACriticalChunkFails) {
  const std::vector<uint8_t> good = encodePng(rgbaPicture(3, 2, kColours));
  for (const char* chunk : {"IHDR", "IDAT"}) {
    std::vector<uint8_t> bad = good;
    const size_t at = chunkOffset(bad, chunk);
    // chunkOffset gives 0 for a chunk it does not find; without this check the flip would land in
    // the signature.
    ASSERT_NE(at, 0u) << chunk;
    bad[at + 8] ^= 0x01;  // first data byte; the stored CRC no longer matches
    expectFailure(bad, chunk);
  }
}

// Ancillary chunks other than tRNS are passed over: well-formed ones before and after the
// pixels, a text chunk of 1 MiB among them, change nothing.
TEST(PngDecodeTest, AncillaryChunksChangeNothing) {
  const std::vector<uint8_t> good = encodePng(rgbaPicture(3, 2, kColours));
  const DecodedPng plain = decode(good);
  ASSERT_TRUE(plain.ok) << plain.error;
  std::vector<uint8_t> text(1u << 20, 'x');
  text[7] = 0;  // "xxxxxxx" as the keyword
  const std::vector<std::pair<const char*, std::vector<uint8_t>>> chunks = {
      {"gAMA", {0, 0, 0xB1, 0x8F}}, {"sBIT", {2, 2, 2, 2}}, {"bKGD", {0, 1, 0, 2, 0, 3}},
      {"tEXt", {'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 'h', 'i'}}, {"tEXt", text},
      {"zTXt", {'C', 0, 0, 0x78, 0x9C}}, {"prVt", {1, 2, 3}}};
  for (const auto& [type, data] : chunks) {
    for (const char* before : {"IDAT", "IEND"}) {
      // Each stream starts again from the untouched good one, so it carries one added chunk and a
      // failure points to that chunk.
      const std::vector<uint8_t> bytes = withChunk(good, chunkOffset(good, before), type, data);
      const DecodedPng png = decode(bytes);
      ASSERT_TRUE(png.ok) << type << " before " << before << ": " << png.error;
      EXPECT_EQ(png.image.pixels, plain.image.pixels) << type << " before " << before;
    }
  }
}

class AbsurdSizeTest : public testing::TestWithParam<Size> {};

TEST_P(AbsurdSizeTest, RefusedBeforeReadingPixels) {
  PngPicture p;
  p.width = static_cast<uint32_t>(GetParam().width);
  p.height = static_cast<uint32_t>(GetParam().height);
  // Just the header is written, so these sizes need no pixel rows in memory.
  p.headerOnly = true;
  const std::vector<uint8_t> bytes = encodePng(p);
  ASSERT_FALSE(bytes.empty());
  expectFailure(bytes, "absurd size");
}

// 16385 is one past 2 to the 14th. 10000 x 10000 keeps both sides below that but comes to 100
// million pixels, or 400 MB at four bytes each.
INSTANTIATE_TEST_SUITE_P(Sizes, AbsurdSizeTest,
                         testing::Values(Size{20000, 1}, Size{1, 16385}, Size{10000, 10000}, Size{1000000, 1000000}));

TEST(PngDecodeTest, GarbageNeverCrashes) {
  // The fixed seed makes every run try the same inputs, so a failure can be repeated.
  std::mt19937 random(12345);
  const std::vector<uint8_t> good = encodePng(rgbaPicture(3, 2, kColours));
  for (int round = 0; round < 2000; ++round) {
    std::vector<uint8_t> bytes;
    if (round % 2 == 0) {
      bytes.resize(random() % 200);
      for (auto& b : bytes) b = static_cast<uint8_t>(random());
      // Every fourth round gets a real signature if there is room, to take the noise past the
      // signature check and into the chunk parsing.
      if (round % 4 == 0 && bytes.size() >= 8) std::copy(good.begin(), good.begin() + 8, bytes.begin());
    } else {
      bytes = good;
      // One to four bytes are changed; the XOR value is 1 to 255, never 0, so no single step
      // leaves its byte as it was.
      for (int flips = 1 + static_cast<int>(random() % 4); flips > 0; --flips)
        bytes[random() % bytes.size()] ^= static_cast<uint8_t>(1 + random() % 255);
    }
    // Either outcome is accepted, as a change may do no harm, but the result must agree with
    // itself: a full set of pixels or an error text.
    const DecodedPng png = decode(bytes);
    if (png.ok) {
      EXPECT_EQ(png.image.pixels.size(), static_cast<size_t>(png.image.width) * static_cast<size_t>(png.image.height));
    } else {
      EXPECT_FALSE(png.error.empty());
    }
  }
}

}  // namespace
}  // namespace exui
