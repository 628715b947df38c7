// Handlers compute new property values in double precision and convert back by truncation
// toward zero. A plain cast is undefined for NaN and out-of-range values, so this one
// saturates instead.
#pragma once

#include <cstdint>

namespace kit {

// NaN gives 0; values beyond the int32_t range give its nearest end.
int32_t truncateToInt32(double value);

}  // namespace kit
