// The form is laid out in 96-dpi units; the engine draws in the window's device pixels.
// This is the one place that maps between them.
#pragma once

#include <cstdint>

namespace kit {

inline constexpr int32_t kLayoutDpi = 96;

class DeviceScale {
 public:
  explicit DeviceScale(int32_t dpi = kLayoutDpi) : dpi_(dpi > 0 ? dpi : kLayoutDpi) {}

  int32_t dpi() const { return dpi_; }
  // A left or top: the scaled point rounded to nearest (halves up). Consecutive units then
  // step by floor(s) or ceil(s) device pixels, spread as evenly as they can be, so a box
  // moved unit by unit moves smoothly.
  int32_t position(int32_t layout) const;
  // A width or height, rounded the same way but on its own, not from its box's edges: a
  // box keeps its device size wherever it moves.
  int32_t length(int32_t layout) const;

  friend bool operator==(const DeviceScale&, const DeviceScale&) = default;

 private:
  int32_t dpi_;
};

}  // namespace kit
