// Fitting a picture into a box, and the one-off area-filtered scaling to the fitted size.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "image.h"

namespace exui {

// The largest rectangle of the picture's aspect ratio inside box, centred (extra pixels
// go right/bottom), sides rounded to nearest and at least 1. Empty picture or box gives
// an empty rectangle at the box's top-left.
Rect fitInto(Size picture, Rect box);

// Resamples src to `to` with a box filter: each target pixel is the exact area-weighted
// mean of the source pixels it covers (premultiplied, so transparent pixels add no
// colour). Upscaling becomes nearest-neighbour with blended seams.
Image scaleArea(const Image& src, Size to);

struct AxisTaps;

// scaleArea fed the source a row at a time, so the source need never be whole in memory:
// each row is summed across at once and a target row is made as soon as its last source
// row is in.
class AreaScaler {
 public:
  AreaScaler(Size from, Size to);
  AreaScaler(const AreaScaler&) = delete;
  AreaScaler& operator=(const AreaScaler&) = delete;
  ~AreaScaler();
  // The source rows in order, from.width pixels each; rows past from.height are ignored.
  void addRow(const uint32_t* row);
  // The scaled picture, once every source row is in (empty for an empty size).
  Image take();

 private:
  template <typename Sum>
  void sumDown(std::vector<Sum>& sums);

  Size from_;
  uint64_t area_;
  bool narrow_;
  std::unique_ptr<AxisTaps> across_, down_;
  Image result_;
  std::vector<uint32_t> ring_;
  std::vector<uint32_t> narrowSums_;
  std::vector<uint64_t> wideSums_;
  int32_t added_ = 0, emitted_ = 0;
};

// Smallest rectangle holding every pixel of image with alpha above `aboveAlpha` (by
// default every pixel with any; empty if none).
Rect inkBounds(const Image& image, uint32_t aboveAlpha = 0);

// A picture fitted into a box of a given size and scaled to the fitted place: all that is
// drawn of it. Made once per box size, on whichever thread does the work.
struct FittedPicture {
  Size box;      // the box it was fitted into
  Rect place;    // where it is drawn at angle 0, relative to the box's top-left
  Image scaled;  // the picture at the place's size
  Rect ink;      // the part of scaled with ink
};
FittedPicture fitPicture(const Image& picture, Size box);

}  // namespace exui
