#include "label_colour.h"

#include <algorithm>
#include <cmath>

namespace exui {
namespace {

// One sRGB channel, 0..255, in linear light.
double linear(uint32_t channel) {
  const double c = channel / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(uint32_t rgb) {
  return 0.2126 * linear((rgb >> 16) & 0xFF) + 0.7152 * linear((rgb >> 8) & 0xFF) +
         0.0722 * linear(rgb & 0xFF);
}

}  // namespace

double contrastRatio(uint32_t a, uint32_t b) {
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

uint32_t readableTextColour(uint32_t stored, const SystemColours& system) {
  const uint32_t alpha = stored & 0xFF000000u;
  if (system.highContrast) return alpha | (system.text & 0x00FFFFFFu);
  // In this order of preference. One of black and white always reads (on the grey where
  // they stand out alike, each does at 4.58 : 1), so the best of them is only a guard.
  const uint32_t candidates[] = {stored, system.text, 0x000000u, 0xFFFFFFu};
  uint32_t best = stored;
  double bestRatio = 0.0;
  for (uint32_t c : candidates) {
    const double ratio = contrastRatio(c, system.background);
    if (ratio >= kReadableContrast) return alpha | (c & 0x00FFFFFFu);
    if (ratio > bestRatio) best = c, bestRatio = ratio;  // ties keep the earlier
  }
  return alpha | (best & 0x00FFFFFFu);
}

}  // namespace exui
