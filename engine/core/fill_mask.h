// Fills and coverage masks drawn into a premultiplied image. Every function touches only
// pixels inside both clip and dst, and allocates nothing.
#pragma once

#include <cstdint>

#include "image.h"

namespace exui {

// Fills r with the colour as an opaque pixel (its alpha byte is ignored).
void fillRect(Image& dst, Rect r, uint32_t opaqueArgb);

// Lays the colour (straight 0xAARRGGBB) through mask m placed with its top-left at `at`:
// alpha = colour alpha * coverage * opacity, source-over.
void drawMask(Image& dst, Rect clip, const Mask& m, Point at, uint32_t argb, uint32_t opacity);

}  // namespace exui
