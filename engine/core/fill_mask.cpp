/*
 * Fills rectangles and blends masks row by row, after cutting the area down to the pixels that
 * exist so the loops need no bounds checks.
 */
#include "fill_mask.h"

#include <algorithm>

#include "pixel.h"

namespace exui {

void fillRect(Image& dst, Rect r, uint32_t opaqueArgb) {
  const Rect area = r.intersected(dst.rect());
  const uint32_t pixel = opaqueArgb | 0xFF000000u;
  for (int32_t y = area.top; y < area.bottom; ++y)
    std::fill(dst.row(y) + area.left, dst.row(y) + area.right, pixel);
}

void drawMask(Image& dst, Rect clip, const Mask& m, Point at, uint32_t argb, uint32_t opacity) {
  // Anything above 255 counts as fully opaque.
  opacity = std::min(opacity, 255u);
  // Opacity and colour alpha fold into one factor, so the table below varies only with coverage.
  const uint32_t alpha = mul255(argb >> 24, opacity);
  const Rect area =
      clip.intersected(dst.rect()).intersected(Rect::at(at, {m.width, m.height}));
  if (alpha == 0 || area.empty()) return;

  // One premultiplied pixel per coverage level, so the loop is a lookup and a blend.
  uint32_t levels[256];
  const uint32_t r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
  for (uint32_t c = 0; c < 256; ++c) levels[c] = premultiply(r, g, b, mul255(alpha, c));

  for (int32_t y = area.top; y < area.bottom; ++y) {
    uint32_t* out = dst.row(y);
    // Mask rows are counted from at: with at.y = -3, image row 0 reads mask row 3.
    const uint8_t* cover = &m.coverage[static_cast<size_t>(y - at.y) * static_cast<size_t>(m.width)];
    for (int32_t x = area.left; x < area.right; ++x) {
      const uint32_t c = cover[x - at.x];
      if (c != 0) out[x] = over(levels[c], out[x]);
    }
  }
}

}  // namespace exui
