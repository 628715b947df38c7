// The system's monotonic milliseconds, as the knock player counts its deadlines.
#pragma once

#include <windows.h>

#include "knock_player.h"

namespace sound::win32 {

class TickClock final : public sound::MonotonicClock {
 public:
  uint64_t milliseconds() const override { return GetTickCount64(); }
};

}  // namespace sound::win32
