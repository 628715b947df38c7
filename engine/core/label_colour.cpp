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
  if (!system.highContrast && contrastRatio(stored, system.background) >= kReadableContrast)
    return stored;
  return (stored & 0xFF000000u) | (system.text & 0x00FFFFFFu);
}

}  // namespace exui
