/*
 * Converts a double to int32_t, settling NaN and both ends of the range before the cast.
 */
#include "numeric_conversion.h"

#include <cmath>
#include <limits>

namespace kit {

int32_t truncateToInt32(double value) {
  if (std::isnan(value)) return 0;
  const double truncated = std::trunc(value);
  // Both limits are exact as doubles: 3e9 stops at 2147483647, while -2.9 passes through as -2.
  if (truncated <= static_cast<double>(std::numeric_limits<int32_t>::min()))
    return std::numeric_limits<int32_t>::min();
  if (truncated >= static_cast<double>(std::numeric_limits<int32_t>::max()))
    return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(truncated);
}

}  // namespace kit
