// A picture kept as the part of it with ink: the rest of it is transparent, so only the
// ink box's pixels are stored (with one transparent texel around it, which bilinear
// sampling at the ink's edge reads), with where they lie in the whole picture.
#pragma once

#include "image.h"

namespace exui {

struct InkPicture {
  Size size;     // the whole picture's
  Rect ink;      // the part with ink, in the whole picture's coordinates
  Point origin;  // where pixels' top-left corner lies in the whole picture
  Image pixels;  // the ink box and its margin only

  bool empty() const { return ink.empty(); }
};

// The part of picture inside ink (a rectangle outside of which picture is transparent).
InkPicture keepInk(const Image& picture, Rect ink);

}  // namespace exui
