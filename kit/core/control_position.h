// Every written left or top, of the window or of a control, is kept within this range.
#pragma once

#include <cstdint>

namespace kit {

inline constexpr int32_t kPositionLimit = 32627;

int32_t clampPosition(int32_t value);

}  // namespace kit
