#include "control_position.h"

#include <algorithm>

#include "numeric_conversion.h"

namespace kit {

int32_t clampPosition(int32_t value) { return std::clamp(value, -kPositionLimit, kPositionLimit); }

int32_t clampPosition(double value) { return clampPosition(truncateToInt32(value)); }

}  // namespace kit
