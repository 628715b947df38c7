// Which colour a label's text is drawn in, so it can be read on any colour scheme: in
// high contrast the system's text colour; otherwise the first of the stored colour, the
// system's text colour, black and white that reads against the background, or the one
// that stands out most where none does (a scheme's own text colour may read worse than
// the stored one).
#pragma once

#include <cstdint>

namespace exui {

// What the system's colour scheme says, as straight 0xAARRGGBB (alpha ignored).
struct SystemColours {
  uint32_t background = 0xFFF0F0F0;  // the button face behind the labels
  uint32_t text = 0xFF000000;        // the button text
  bool highContrast = false;
  friend bool operator==(const SystemColours&, const SystemColours&) = default;
};

// The WCAG contrast ratio of two colours' RGB: 1 (the same) to 21 (black on white).
double contrastRatio(uint32_t a, uint32_t b);

// Text below this ratio against its background is too faint to read (WCAG's AA level).
inline constexpr double kReadableContrast = 4.5;

// The colour to draw text stored in `stored` with; its alpha is kept either way.
uint32_t readableTextColour(uint32_t stored, const SystemColours& system);

}  // namespace exui
