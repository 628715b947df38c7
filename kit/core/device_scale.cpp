#include "device_scale.h"

#include <algorithm>
#include <limits>

namespace kit {
namespace {

// floor((v * dpi + 48) / 96) in 64 bits, saturated to int32.
int32_t scaled(int32_t value, int32_t dpi) {
  const int64_t n = int64_t{value} * dpi + kLayoutDpi / 2;
  int64_t q = n / kLayoutDpi;
  if (n % kLayoutDpi < 0) --q;
  return static_cast<int32_t>(std::clamp<int64_t>(q, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

}  // namespace

int32_t DeviceScale::position(int32_t layout) const { return scaled(layout, dpi_); }

int32_t DeviceScale::length(int32_t layout) const { return scaled(layout, dpi_); }

}  // namespace kit
