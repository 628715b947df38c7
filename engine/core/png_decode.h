// PNG bytes in memory to a premultiplied image, through libpng.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "image.h"

namespace exui {

// Pictures beyond these are refused before any pixel memory is taken: 16 million pixels
// (64 MB decoded, as much again scaled) is far beyond any control's picture, and a few
// kilobytes of PNG can ask for it.
inline constexpr uint32_t kMaxPngSide = 8192;
inline constexpr uint64_t kMaxPngPixels = 16ull * 1024 * 1024;

struct DecodedPng {
  bool ok = false;
  Image image;        // premultiplied ARGB when ok
  std::string error;  // why not, when !ok
};

// Any colour type and depth comes out as 8-bit RGBA, premultiplied. Garbage gives
// ok == false with a message and leaks nothing. A picture too large for memory throws
// std::bad_alloc, which the engine's exports turn into their error result.
DecodedPng decodePng(const uint8_t* data, size_t size);

// Where decodePngRows puts the picture: its size once, then its rows in order, each
// premultiplied and valid only during the call.
class PngRowSink {
 public:
  virtual ~PngRowSink() = default;
  virtual void begin(Size picture) = 0;
  virtual void row(const uint32_t* pixels) = 0;
};

// The same pixels as decodePng, a row at a time, without the whole picture in memory
// (an interlaced one, whose passes fill every row again, is decoded whole first). False
// on any error, after which the rows given so far are garbage; what the sink throws goes
// through.
bool decodePngRows(const uint8_t* data, size_t size, PngRowSink& sink);

}  // namespace exui
