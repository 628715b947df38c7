/*
 * Checks which colour readableTextColour draws label text in, given the stored colour and the
 * system's colours. A table fixes the order of choice, a sweep over grey schemes checks that the
 * result reaches kReadableContrast, and known values anchor contrastRatio, on which the sweep
 * relies.
 */
#include "label_colour.h"

#include <gtest/gtest.h>

namespace exui {
namespace {

// The alpha of 0xFE differs from the solid 0xFF of the system colours, so the expected values show
// that the stored alpha survives when the colour is replaced: white becomes 0xFEFFFFFF.
constexpr uint32_t kStoredBlack = 0xFE000000u;  // the form's labels
constexpr uint32_t kLightGrey = 0xFFF0F0F0u, kClassicGrey = 0xFFC0C0C0u;
constexpr uint32_t kBlack = 0xFF000000u, kWhite = 0xFFFFFFFFu, kDarkGrey = 0xFF404040u;
constexpr uint32_t kYellow = 0xFFFFFF00u;

TEST(LabelColour, TheFirstThatReadsOfStoredSchemeTextBlackAndWhite) {
  const struct {
    const char* name;
    uint32_t stored;
    SystemColours system;
    uint32_t drawn;
  } cases[] = {
      {"black on light grey keeps black", kStoredBlack, {kLightGrey, kBlack, false}, kStoredBlack},
      {"black on classic grey keeps black", kStoredBlack, {kClassicGrey, kWhite, false},
       kStoredBlack},
      {"black on black: the system's white", kStoredBlack, {kBlack, kWhite, false}, 0xFEFFFFFFu},
      {"dark grey on black: the system's text", 0xFF404040u, {kBlack, kYellow, false},
       0xFFFFFF00u},
      {"black on dark grey: the system's text", kStoredBlack, {kDarkGrey, kWhite, false},
       0xFEFFFFFFu},
      {"high contrast on: the system's text even where black reads", kStoredBlack,
       {kWhite, 0xFF000080u, true}, 0xFE000080u},
      {"transparent text stays transparent", 0x00000000u, {kBlack, kWhite, false}, 0x00FFFFFFu},
      // The scheme's text colour is taken only where it reads itself.
      {"grey 40 on grey 70: white, not the scheme's fainter text", kStoredBlack,
       {0xFF464646u, 0xFF282828u, false}, 0xFEFFFFFFu},
      {"faint grey on white with a faint scheme text: black", 0xFF999999u,
       {kWhite, 0xFFBBBBBBu, false}, 0xFF000000u},
      {"a scheme text that reads comes before black", 0xFFAAAAAAu, {kWhite, 0xFF000080u, false},
       0xFF000080u},
      {"black on near-black with a dark scheme text: white", kStoredBlack,
       {0xFF202020u, 0xFF303030u, false}, 0xFEFFFFFFu},
      {"high contrast keeps the scheme's text even where it reads worse", kStoredBlack,
       {0xFF464646u, 0xFF282828u, true}, 0xFE282828u},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(readableTextColour(c.stored, c.system), c.drawn) << c.name;
  }
}

// High contrast is left out because there the scheme's text is kept even when it reads badly.
TEST(LabelColour, EverySchemeOutsideHighContrastGetsTextThatReads) {
  for (uint32_t face = 0; face <= 255; face += 3) {
    for (uint32_t text = 0; text <= 255; text += 15) {
      // Multiplying by 0x010101 copies one grey level into red, green and blue: 0x30 becomes
      // 0x303030.
      const SystemColours scheme{0xFF000000u | face * 0x010101u, 0xFF000000u | text * 0x010101u,
                                 false};
      const uint32_t drawn = readableTextColour(kStoredBlack, scheme);
      EXPECT_GE(contrastRatio(drawn, scheme.background), kReadableContrast)
          << "face " << face << ", text " << text;
    }
  }
  // Where they stand out least, black and white each reach it only just.
  EXPECT_GT(contrastRatio(kBlack, 0xFF767676u), kReadableContrast);
  // For one background, the contrast with black times the contrast with white is 21. The better of
  // the two is therefore at least the square root of 21, about 4.58, so one of them reads on
  // whatever background there is.
  EXPECT_GT(contrastRatio(kWhite, 0xFF767676u), kReadableContrast);
}

TEST(LabelColour, ContrastRatioIsWcags) {
  // Black has luminance 0 and white 1, so the ratio is (1 + 0.05) / (0 + 0.05) = 21. The lighter
  // colour goes on top whichever argument it is, hence the swapped call.
  EXPECT_NEAR(contrastRatio(kBlack, kWhite), 21.0, 1e-9);
  EXPECT_NEAR(contrastRatio(kWhite, kBlack), 21.0, 1e-9);
  EXPECT_NEAR(contrastRatio(kDarkGrey, kDarkGrey), 1.0, 1e-9);
  // #767676 on white is the lightest grey that still reads: just above 4.5.
  EXPECT_GT(contrastRatio(0xFF767676u, kWhite), kReadableContrast);
  // One grey level lighter gives about 4.48, so these two checks hold the threshold between
  // neighbouring greys.
  EXPECT_LT(contrastRatio(0xFF777777u, kWhite), kReadableContrast);
}

}  // namespace
}  // namespace exui
