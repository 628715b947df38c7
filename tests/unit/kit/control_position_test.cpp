/*
 * Checks, by tables of edge values, two conversions that saturate at the ends of their range:
 * clampPosition on integers and truncateToInt32 from double to int32_t.
 */
#include "control_position.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "numeric_conversion.h"

namespace {

constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The limits are symmetric and both belong to the range; one step past either comes back to it.
TEST(ClampPosition, KeepsWithinPlusMinus32627) {
  const struct {
    int32_t in, out;
  } cases[] = {{0, 0},           {-1, -1},         {32627, 32627}, {32628, 32627},
               {-32627, -32627}, {-32628, -32627}, {kMax, 32627},  {kMin, -32627}};
  for (const auto& c : cases) EXPECT_EQ(kit::clampPosition(c.in), c.out) << c.in;
}

// In C++ a plain cast of NaN or of a value whose whole part doesn't fit is undefined, so these
// inputs need a defined answer: the nearer end, or 0 for NaN. 2147483647.9 still fits once its
// fraction is dropped.
TEST(TruncateToInt32, TruncatesTowardZeroAndSaturatesOutsideTheRange) {
  const struct {
    double in;
    int32_t out;
  } cases[] = {{-7.5, -7},
               {7.5, 7},
               {-0.0, 0},
               {2147483647.0, kMax},
               {2147483647.9, kMax},
               {2147483657.0, kMax},  // INT32_MAX + 10, as a swing step past the end gives
               {-2147483648.0, kMin},
               {-2147483648.9, kMin},
               {-2147483649.0, kMin},
               {kInf, kMax},
               {-kInf, kMin},
               {kNaN, 0}};
  for (const auto& c : cases) EXPECT_EQ(kit::truncateToInt32(c.in), c.out) << c.in;
}

}  // namespace
