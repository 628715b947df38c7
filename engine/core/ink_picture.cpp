/*
 * Copies a picture's ink and a thin margin row by row into an image of its own, remembering the
 * offset.
 */
#include "ink_picture.h"

#include <algorithm>

namespace exui {

InkPicture keepInk(const Image& picture, Rect ink) {
  ink = ink.intersected(picture.rect());
  if (ink.empty()) return {picture.size(), {}, {}, {}};
  // No margin is kept past the picture's edge: ink {0, 5, 10, 9} in a 20 by 20 picture keeps {0,
  // 4, 11, 10}.
  const Rect kept = Rect{ink.left - 1, ink.top - 1, ink.right + 1, ink.bottom + 1}
                        .intersected(picture.rect());
  InkPicture out{picture.size(), ink, {kept.left, kept.top}, Image(kept.width(), kept.height())};
  for (int32_t y = 0; y < out.pixels.height; ++y) {
    const uint32_t* from = picture.row(kept.top + y) + kept.left;
    std::copy(from, from + out.pixels.width, out.pixels.row(y));
  }
  return out;
}

}  // namespace exui
