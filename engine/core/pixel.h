// Arithmetic on premultiplied 0xAARRGGBB pixels. Channels are worked two at a time
// (alpha+green and red+blue in 0x00FF00FF lanes) so a pixel costs two multiplies.
#pragma once

#include <cstdint>

namespace exui {

constexpr uint32_t alphaOf(uint32_t argb) { return argb >> 24; }

// round(x * a / 255) for 0 <= x, a <= 255, exact.
constexpr uint32_t mul255(uint32_t x, uint32_t a) {
  uint32_t t = x * a + 128;
  return (t + (t >> 8)) >> 8;
}

// Every channel of a pixel times a / 255, each rounded exactly like mul255.
constexpr uint32_t scalePixel(uint32_t p, uint32_t a) {
  uint32_t rb = (p & 0x00FF00FFu) * a + 0x00800080u;
  rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
  uint32_t ag = ((p >> 8) & 0x00FF00FFu) * a + 0x00800080u;
  ag = (ag + ((ag >> 8) & 0x00FF00FFu)) & 0xFF00FF00u;
  return rb | ag;
}

// Source over destination, both premultiplied.
constexpr uint32_t over(uint32_t src, uint32_t dst) {
  return src + scalePixel(dst, 255u - alphaOf(src));
}

constexpr uint32_t premultiply(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
  return (a << 24) | (mul255(r, a) << 16) | (mul255(g, a) << 8) | mul255(b, a);
}

// The straight-alpha colour 0xAARRGGBB as a premultiplied pixel.
constexpr uint32_t premultiplied(uint32_t argb) {
  return premultiply((argb >> 16) & 0xFFu, (argb >> 8) & 0xFFu, argb & 0xFFu, argb >> 24);
}

}  // namespace exui
