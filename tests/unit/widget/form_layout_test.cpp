/*
 * Checks the layout arithmetic, the popup built from the stored menu and the counter's text, all
 * as plain values without a window. Sizes are kept in layout units and scaled by the dpi only when
 * asked for.
 */
#include "form_layout.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "counter_text.h"
#include "menu_model.h"
#include "recording_form.h"

namespace merit {
namespace {

TEST(FormLayout, WindowIsCentredWithTruncationTowardZero) {
  // The half is dropped after the subtraction: 351 / 2 - 176 is -0.5 and gives 0, whereas halving
  // in whole numbers first would give 175 - 176 = -1.
  const struct {
    int32_t screenWidth, screenHeight, left, top;
  } cases[] = {
      {1920, 1080, 784, 408}, {1025, 769, 336, 252},  // odd remainders drop the half
      {300, 200, -26, -32},                           // narrower than the window
      {351, 263, 0, 0},                               // -0.5 goes to 0, not -1
      {0, 0, -176, -132},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(layout::centredLeft(c.screenWidth), c.left) << c.screenWidth;
    EXPECT_EQ(layout::centredTop(c.screenHeight), c.top) << c.screenHeight;
  }
  // Subtracting the window's full width before halving would overflow int32_t here.
  EXPECT_EQ(layout::centredLeft(std::numeric_limits<int32_t>::min()), -1073741824 - 176);
}

TEST(FormLayout, TheClientAreaIsKeptInLayoutUnitsAndScaledLikeTheControls) {
  // The frame's 6 and 29 come off the window's 352 by 264.
  const layout::Extent client = layout::clientArea({6, 29});
  EXPECT_EQ(client, (layout::Extent{346, 235}));
  const struct {
    int32_t dpi;
    layout::Extent scaled;
  } cases[] = {
      {96, {346, 235}},
      {120, {433, 294}},  // 432.5 up x 293.75
      {144, {519, 353}},  // 352.5 up
      {192, {692, 470}},
      {288, {1038, 705}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(layout::scaledClientArea(kit::DeviceScale(c.dpi), client), c.scaled) << c.dpi;
  }
  // Centred with its own size.
  EXPECT_EQ(layout::centredLeft(1920, 702), 609);
  EXPECT_EQ(layout::centredTop(1080, 524), 278);
}

TEST(FormLayout, PopupOfTheStoredMenuShowsItsTwoItems) {
  // Entries must come out in stored order, each with its own command id.
  const kit::MenuModel menu(layout::kMenuItems);
  EXPECT_EQ(menu.popupEntries(),
            (std::vector<kit::PopupEntry>{{layout::kAutoMeritCommand, u"自动功德", true, false},
                                          {layout::kExitCommand, u"退出", true, false}}));
}

TEST(CounterText, AppendsTheSignedDecimalCount) {
  const struct {
    int32_t count;
    const char* text;
  } cases[] = {{0, "今日功德：0"},
               {7, "今日功德：7"},
               {-1, "今日功德：-1"},
               {1000000, "今日功德：1000000"},
               {std::numeric_limits<int32_t>::max(), "今日功德：2147483647"},
               {std::numeric_limits<int32_t>::min(), "今日功德：-2147483648"}};
  // The minimum has no positive counterpart in int32_t, so a conversion that negates the count
  // first would overflow.
  for (const auto& c : cases) EXPECT_EQ(testing::utf8(counterText(c.count)), c.text) << c.count;
}

}  // namespace
}  // namespace merit
