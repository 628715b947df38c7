// A picture kept as the part of it with ink: the rest of it is transparent, so only the
// ink box's pixels are stored, with where that box lies in the whole picture.
#pragma once

#include "image.h"

namespace exui {

struct InkPicture {
  Size size;     // the whole picture's
  Point origin;  // where pixels' top-left corner lies in the whole picture
  Image pixels;  // the ink box only

  bool empty() const { return pixels.empty(); }
  // The ink box, in the whole picture's coordinates.
  Rect ink() const { return Rect::at(origin, pixels.size()); }
};

// The part of picture inside ink (a rectangle outside of which picture is transparent).
InkPicture keepInk(const Image& picture, Rect ink);

}  // namespace exui
