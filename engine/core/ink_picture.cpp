#include "ink_picture.h"

#include <algorithm>

namespace exui {

InkPicture keepInk(const Image& picture, Rect ink) {
  ink = ink.intersected(picture.rect());
  InkPicture out{picture.size(), {ink.left, ink.top}, Image(ink.width(), ink.height())};
  for (int32_t y = 0; y < out.pixels.height; ++y) {
    const uint32_t* from = picture.row(ink.top + y) + ink.left;
    std::copy(from, from + out.pixels.width, out.pixels.row(y));
  }
  return out;
}

}  // namespace exui
