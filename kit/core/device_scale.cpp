/*
 * Converts between layout units and device pixels with one rounding integer division, the two dpi
 * values trading places for the way back.
 */
#include "device_scale.h"

#include <algorithm>
#include <limits>

namespace kit {
namespace {

// floor((v * to + from / 2) / from) in 64 bits, saturated to int32.
int32_t rescaled(int32_t value, int32_t to, int32_t from) {
  const int64_t n = int64_t{value} * to + from / 2;
  int64_t q = n / from;
  // Division truncates toward zero, so a negative remainder steps down to the floor: -1 at 120 dpi
  // gives n = -72 and q = 0, then -1.
  if (n % from < 0) --q;
  return static_cast<int32_t>(std::clamp<int64_t>(q, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

}  // namespace

DevicePoint DeviceScale::toDevice(LayoutPoint p) const {
  return {rescaled(p.x, dpi_, kLayoutDpi), rescaled(p.y, dpi_, kLayoutDpi)};
}

DeviceRect DeviceScale::toDevice(LayoutRect r) const {
  const DevicePoint corner = toDevice(LayoutPoint{r.left, r.top});
  return {corner.x, corner.y, lengthToDevice(r.width), lengthToDevice(r.height)};
}

int32_t DeviceScale::lengthToDevice(int32_t layout) const {
  return rescaled(layout, dpi_, kLayoutDpi);
}

LayoutPoint DeviceScale::toLayout(DevicePoint p) const {
  return {rescaled(p.x, kLayoutDpi, dpi_), rescaled(p.y, kLayoutDpi, dpi_)};
}

}  // namespace kit
