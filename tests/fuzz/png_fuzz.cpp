// libFuzzer target: whatever bytes arrive as a picture are decoded (whole, and row by row
// into the fish's box), fitted, scaled, and drawn turned, as the engine does with a
// picture it is given.
#include <cstddef>
#include <cstdint>

#include "rotate.h"
#include "fit.h"
#include "fitted_png.h"
#include "png_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Row by row straight into the fitted picture, as the engine decodes a control's picture.
  (void)exui::decodeFitted(data, size, {104, 96});
  exui::DecodedPng png = exui::decodePng(data, size);
  if (!png.ok) return 0;
  const exui::Rect box{0, 0, 104, 96};
  const exui::Rect fitted = exui::fitInto(png.image.size(), box);
  const exui::Image scaled = exui::scaleArea(png.image, fitted.size());
  exui::Image target(box.width(), box.height(), 0xFFF0F0F0u);
  exui::drawRotated(target, box, scaled, fitted.left + fitted.width() / 2.0,
                    fitted.top + fitted.height() / 2.0, -20.0, 200);
  return 0;
}
