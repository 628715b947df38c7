/*
 * Clamps a position to the limit on either side: 40000 becomes 32627, -40000 becomes -32627.
 */
#include "control_position.h"

#include <algorithm>

namespace kit {

int32_t clampPosition(int32_t value) { return std::clamp(value, -kPositionLimit, kPositionLimit); }

}  // namespace kit
