// Turned pictures drawn into a premultiplied image. Every function touches only pixels
// inside both clip and dst, and allocates nothing.
#pragma once

#include <cstdint>

#include "image.h"
#include "ink_picture.h"

namespace exui {

// Draws src (premultiplied, at its final size) with its centre on (centerX, centerY) of
// dst, turned by angleDegrees clockwise on screen, bilinear, source-over, all times
// opacity / 255. Outside src counts as transparent, so the edges come out smooth.
void drawRotated(Image& dst, Rect clip, const Image& src, double centerX, double centerY,
                 double angleDegrees, uint32_t opacity);

// As above, when the caller knows that src is transparent outside srcInk (see inkBounds):
// only the turned srcInk is visited.
void drawRotated(Image& dst, Rect clip, const Image& src, Rect srcInk, double centerX,
                 double centerY, double angleDegrees, uint32_t opacity);

// As above for a picture kept as its ink box: drawn exactly as the whole picture would be.
void drawRotated(Image& dst, Rect clip, const InkPicture& src, double centerX, double centerY,
                 double angleDegrees, uint32_t opacity);

// The destination pixels that a turned src's srcInk covers, drawn as above: the box of
// the turned ink rectangle, out to whole pixels (exactly srcInk moved, at no turn and
// whole-pixel placement).
Rect turnedBounds(Size src, Rect srcInk, double centerX, double centerY, double angleDegrees);

// The premultiplied pixel that drawRotated would lay over dst pixel `at` at opacity 255.
uint32_t rotatedPixel(const Image& src, double centerX, double centerY, double angleDegrees,
                      Point at);
uint32_t rotatedPixel(const InkPicture& src, double centerX, double centerY,
                      double angleDegrees, Point at);

}  // namespace exui
