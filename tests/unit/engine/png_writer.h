// Builds small PNG files in memory with libpng's writer, for the decoder's tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct PngPicture {
  uint32_t width = 0, height = 0;
  int colorType = 6;  // PNG_COLOR_TYPE_*
  int bitDepth = 8;
  bool interlaced = false;
  std::vector<uint8_t> rows;      // packed rows, as PNG stores them before filtering
  std::vector<uint8_t> palette;   // r, g, b triples
  std::vector<uint8_t> trnsAlpha;  // palette alpha values
  bool trnsKey = false;             // colour key for grey / RGB pictures
  uint16_t keyGrey = 0, keyRed = 0, keyGreen = 0, keyBlue = 0;
  bool headerOnly = false;  // stop after the IHDR chunk (for sizes too big to fill)
};

// The file's bytes; empty when libpng refused the picture.
std::vector<uint8_t> encodePng(const PngPicture& picture);

// An 8-bit RGBA picture from straight (not premultiplied) 0xAARRGGBB values.
PngPicture rgbaPicture(uint32_t width, uint32_t height, const std::vector<uint32_t>& argb);

// Where the first chunk of this type starts (its length field); 0 when there is none.
size_t chunkOffset(const std::vector<uint8_t>& png, const char* type);

// The file with a chunk inserted at `at` (a chunk's start): its type and data, with its
// CRC, and the length it declares, by default the data's.
std::vector<uint8_t> withChunk(const std::vector<uint8_t>& png, size_t at, const char* type,
                               const std::vector<uint8_t>& data);
std::vector<uint8_t> withChunk(const std::vector<uint8_t>& png, size_t at, const char* type,
                               const std::vector<uint8_t>& data, uint32_t declaredLength);
