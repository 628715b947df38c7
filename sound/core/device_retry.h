// How long the player waits before it tries again a device that failed to open: firstMs
// after a failure, twice as long after each one that follows, at most lastMs; an opening
// that works, or a new output, starts again from firstMs.
#pragma once

#include <cstdint>

namespace sound {

struct DeviceRetry {
  uint64_t firstMs = 3000, lastMs = 3000;
  bool operator==(const DeviceRetry&) const = default;
};

}  // namespace sound
