// The form is laid out in 96-dpi units; the engine draws in the window's device pixels.
// Each has its own types, and this is the one place that maps between them, so a layout
// value cannot reach a caller that needs pixels unconverted.
#pragma once

#include <cstdint>

namespace kit {

inline constexpr int32_t kLayoutDpi = 96;

// In the form's 96-dpi units: what the form stores and the handlers compute with.
struct LayoutPoint {
  int32_t x = 0, y = 0;
  friend bool operator==(const LayoutPoint&, const LayoutPoint&) = default;
};
struct LayoutRect {
  int32_t left = 0, top = 0, width = 0, height = 0;
  friend bool operator==(const LayoutRect&, const LayoutRect&) = default;
};

// In the window's device pixels (client pixels, or screen pixels once mapped there).
struct DevicePoint {
  int32_t x = 0, y = 0;
  friend bool operator==(const DevicePoint&, const DevicePoint&) = default;
};
struct DeviceRect {
  int32_t left = 0, top = 0, width = 0, height = 0;
  bool contains(DevicePoint p) const {
    return p.x >= left && p.y >= top && p.x < left + width && p.y < top + height;
  }
  DevicePoint centre() const { return {left + width / 2, top + height / 2}; }
  friend bool operator==(const DeviceRect&, const DeviceRect&) = default;
};

class DeviceScale {
 public:
  explicit DeviceScale(int32_t dpi = kLayoutDpi) : dpi_(dpi > 0 ? dpi : kLayoutDpi) {}

  int32_t dpi() const { return dpi_; }
  // A point: scaled and rounded to nearest (halves up). Consecutive units then step by
  // floor(s) or ceil(s) device pixels, spread as evenly as they can be, so a box moved
  // unit by unit moves smoothly.
  DevicePoint toDevice(LayoutPoint p) const;
  // A box: its corner as a point, its width and height rounded the same way but on their
  // own, not from its edges: a box keeps its device size wherever it moves.
  DeviceRect toDevice(LayoutRect r) const;
  // A length alone (a client area's width or height).
  int32_t lengthToDevice(int32_t layout) const;
  // The layout point nearest a device point: toLayout(toDevice(p)) == p at every scale
  // from 1 up.
  LayoutPoint toLayout(DevicePoint p) const;

  friend bool operator==(const DeviceScale&, const DeviceScale&) = default;

 private:
  int32_t dpi_;
};

}  // namespace kit
