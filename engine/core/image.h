// Geometry and pixel containers shared by the whole engine core.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace exui {

struct Point {
  int32_t x = 0, y = 0;
  friend bool operator==(Point, Point) = default;
};

struct Size {
  int32_t width = 0, height = 0;
  // A negative side counts as empty too.
  bool empty() const { return width <= 0 || height <= 0; }
  friend bool operator==(Size, Size) = default;
};

// Half-open: covers left <= x < right, top <= y < bottom.
struct Rect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;

  // The far edges are one past the last pixel: at({2, 3}, {4, 5}) is {2, 3, 6, 8}.
  static Rect at(Point p, Size s) { return {p.x, p.y, p.x + s.width, p.y + s.height}; }
  bool empty() const { return right <= left || bottom <= top; }
  int32_t width() const { return right - left; }
  int32_t height() const { return bottom - top; }
  Size size() const { return {width(), height()}; }
  bool contains(Point p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
  Rect united(const Rect& r) const {
    // An empty rectangle adds nothing wherever it lies, so a default Rect can start a running
    // union, as in inkBounds. Without these tests its zero corner would stretch the result to the
    // origin.
    if (r.empty()) return *this;
    if (empty()) return r;
    return {std::min(left, r.left), std::min(top, r.top), std::max(right, r.right),
            std::max(bottom, r.bottom)};
  }
  // An empty intersection comes back as the all-zero rectangle.
  Rect intersected(const Rect& r) const {
    // Rectangles that don't meet give crossed edges: {0, 0, 4, 4} with {6, 0, 9, 4} gives left 6
    // and right 4, which empty() catches.
    Rect out{std::max(left, r.left), std::max(top, r.top), std::min(right, r.right),
             std::min(bottom, r.bottom)};
    return out.empty() ? Rect{} : out;
  }
  Rect translated(int32_t dx, int32_t dy) const {
    return {left + dx, top + dy, right + dx, bottom + dy};
  }
  // Compares edges, so two empty rectangles at different places are not equal.
  friend bool operator==(const Rect&, const Rect&) = default;
};

// Premultiplied 0xAARRGGBB pixels, row after row, stride = width.
struct Image {
  int32_t width = 0, height = 0;
  std::vector<uint32_t> pixels;

  Image() = default;
  // Sides must be zero or more: the cast would turn a negative one into a huge factor.
  Image(int32_t w, int32_t h, uint32_t fill = 0)
      : width(w), height(h), pixels(static_cast<size_t>(w) * static_cast<size_t>(h), fill) {}

  bool empty() const { return width <= 0 || height <= 0; }
  Size size() const { return {width, height}; }
  Rect rect() const { return {0, 0, width, height}; }
  // With width 5, row 2 starts at word 10. The pointer holds only until pixels is reallocated.
  uint32_t* row(int32_t y) { return pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width); }
  const uint32_t* row(int32_t y) const {
    return pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
  }
  uint32_t& at(int32_t x, int32_t y) { return row(y)[x]; }
  uint32_t at(int32_t x, int32_t y) const { return row(y)[x]; }
};

// Coverage 0..255 per pixel, stride = width.
struct Mask {
  int32_t width = 0, height = 0;
  std::vector<uint8_t> coverage;

  bool empty() const { return width <= 0 || height <= 0; }
  // x and y must lie inside the mask.
  uint8_t at(int32_t x, int32_t y) const {
    return coverage[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
  }
};

}  // namespace exui
