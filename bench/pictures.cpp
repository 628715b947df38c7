/*
 * Loads each picture from the asset directory and, when that yields nothing, paints a substitute
 * pixel by pixel. The substitutes describe shapes as signed distances, which become alpha and then
 * premultiplied pixels laid over one another. The text mask needs no asset and comes from
 * arithmetic on the coordinates alone.
 */
#include "pictures.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <vector>

#include "pixel.h"
#include "png_decode.h"

namespace {

exui::Image loadAsset(const char* name) {
  std::ifstream in(std::string(SANDALBY_ASSETS_DIR) + "/" + name, std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  exui::DecodedPng png = exui::decodePng(bytes.data(), bytes.size());
  return png.ok ? std::move(png.image) : exui::Image();
}

// Coverage of a shape from a signed distance (negative inside), one pixel of soft edge.
uint32_t coverage(double distance) {
  // A distance of 0, on the edge itself, gives 128; half a pixel or more inside gives 255, half a
  // pixel or more outside gives 0.
  return static_cast<uint32_t>(std::lround(255.0 * std::clamp(0.5 - distance, 0.0, 1.0)));
}

}  // namespace

exui::Image stickPicture() {
  exui::Image img = loadAsset("stick.png");
  if (!img.empty()) return img;
  img = exui::Image(500, 500);
  for (int32_t y = 0; y < 500; ++y)
    for (int32_t x = 250; x < 500; ++x) {
      const double px = x + 0.5, py = y + 0.5;
      const double shaft = std::fabs(py - 250.0) - 12.0;
      const double knob = std::hypot(px - 455.0, py - 250.0) - 42.0;
      // The smaller distance joins the two shapes: a bar 24 pixels thick and a knob ending at x =
      // 455 + 42 = 497.
      const uint32_t a = coverage(std::min(shaft, knob));
      if (a) img.at(x, y) = exui::premultiply(150, 95, 45, a);
    }
  return img;
}

exui::Image fishPicture() {
  exui::Image img = loadAsset("wooden-fish.png");
  if (!img.empty()) return img;
  img = exui::Image(762, 544);
  for (int32_t y = 0; y < 544; ++y)
    for (int32_t x = 0; x < 762; ++x) {
      const double dx = (x + 0.5 - 381.0) / 320.0, dy = (y + 0.5 - 262.0) / 215.0;
      const double body = (std::sqrt(dx * dx + dy * dy) - 1.0) * 215.0;  // roughly pixels
      const double sx = (x + 0.5 - 395.0) / 320.0, sy = (y + 0.5 - 280.0) / 215.0;
      const double shadow = (std::sqrt(sx * sx + sy * sy) - 1.0) * 215.0;
      // Dividing the distance by 12 stretches the soft edge to roughly 12 pixels, and dividing the
      // coverage by 3 caps the shadow's alpha at 85.
      uint32_t pixel = exui::premultiply(0, 0, 0, coverage(shadow / 12.0) / 3);  // soft shadow
      const uint32_t outline = coverage(body);
      if (outline) pixel = exui::over(exui::premultiply(0, 0, 0, outline), pixel);
      // Adding 6 shrinks the white shape by about 6 pixels at the top and bottom, which leaves the
      // black beneath showing as the outline.
      const uint32_t fill = coverage(body + 6.0);
      if (fill) pixel = exui::over(exui::premultiply(255, 255, 255, fill), pixel);
      img.at(x, y) = pixel;
    }
  return img;
}

exui::Mask textMask(int32_t width, int32_t height) {
  exui::Mask m{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * static_cast<size_t>(height))};
  // Strokes every few pixels with soft edges: about the ink density of CJK text.
  for (int32_t y = 2; y < height - 2; ++y)
    for (int32_t x = 0; x < width; ++x) {
      // Stems and bars win over soft edges, so 96 appears only where neither runs.
      const bool stem = x % 6 == 1 || x % 6 == 2, bar = y % 5 == 2;
      const bool edge = x % 6 == 3 || y % 5 == 3;
      m.coverage[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
          static_cast<uint8_t>(stem || bar ? 255 : edge ? 96 : 0);
    }
  return m;
}
