// Drawing into a premultiplied image: fills, turned pictures and coverage masks. Every
// function touches only pixels inside both clip and dst, and allocates nothing.
#pragma once

#include <cstdint>

#include "image.h"

namespace exui {

// Fills r with the colour as an opaque pixel (its alpha byte is ignored).
void fillRect(Image& dst, Rect r, uint32_t opaqueArgb);

// Draws src (premultiplied, at its final size) with its centre on (centerX, centerY) of
// dst, turned by angleDegrees clockwise on screen, bilinear, source-over, all times
// opacity / 255. Outside src counts as transparent, so the edges come out smooth.
void drawRotated(Image& dst, Rect clip, const Image& src, double centerX, double centerY,
                 double angleDegrees, uint32_t opacity);

// As above, when the caller knows that src is transparent outside srcInk (see inkBounds):
// only the turned srcInk is visited.
void drawRotated(Image& dst, Rect clip, const Image& src, Rect srcInk, double centerX,
                 double centerY, double angleDegrees, uint32_t opacity);

// The premultiplied pixel that drawRotated would lay over dst pixel `at` at opacity 255.
uint32_t rotatedPixel(const Image& src, double centerX, double centerY, double angleDegrees,
                      Point at);

// Lays the colour (straight 0xAARRGGBB) through mask m placed with its top-left at `at`:
// alpha = colour alpha * coverage * opacity, source-over.
void drawMask(Image& dst, Rect clip, const Mask& m, Point at, uint32_t argb, uint32_t opacity);

}  // namespace exui
