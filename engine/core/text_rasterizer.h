// The one thing the portable core cannot do itself: turn text into coverage. The Win32
// side implements it with GDI; tests use a fake.
#pragma once

#include <cstdint>
#include <string>

#include "image.h"

namespace exui {

struct FontSpec {
  std::u16string face;  // empty: the system's face
  int32_t sizePoints = 9;
  uint32_t style = 0;  // EXUI_FONT_* bits
  int32_t dpi = 96;    // the points are at this DPI
  friend bool operator==(const FontSpec&, const FontSpec&) = default;
};

class TextRasterizer {
 public:
  virtual ~TextRasterizer() = default;
  // Coverage of the text's ink box; an empty mask for nothing to draw.
  virtual Mask render(const std::u16string& text, const FontSpec& font) = 0;
};

}  // namespace exui
