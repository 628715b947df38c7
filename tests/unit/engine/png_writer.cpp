/*
 * Makes the PNG streams that the decoder tests read, entirely in memory. encodePng has libpng
 * write a PngPicture into a byte vector, and rgbaPicture prepares such a picture from ARGB values.
 * chunkOffset and withChunk then work on the finished bytes without libpng, so a test can insert
 * chunks that libpng itself would not write.
 */
#include "png_writer.h"

#include <png.h>

#include <zlib.h>

#include <algorithm>
#include <csetjmp>

namespace {

void appendBytes(png_structp png, png_bytep data, size_t size) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + size);
}

// A null flush function would make libpng use its default, which treats the vector as a FILE.
void flushNothing(png_structp) {}

// No object with a destructor lives in this frame, so libpng's longjmp skips nothing.
bool write(png_structp png, png_infop info, const PngPicture& p, png_bytepp rows,
           std::vector<uint8_t>* out) {
  // libpng reports an error by jumping back here, where setjmp then returns nonzero. This has to
  // come before the calls that may fail.
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_write_fn(png, out, appendBytes, flushNothing);
  png_set_IHDR(png, info, p.width, p.height, p.bitDepth, p.colorType,
               p.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_color palette[256];
  const int colours = static_cast<int>(p.palette.size() / 3);
  for (int i = 0; i < colours; ++i)
    palette[i] = {p.palette[3 * i], p.palette[3 * i + 1], p.palette[3 * i + 2]};
  if (colours > 0) png_set_PLTE(png, info, palette, colours);
  // The first field is a palette index, which a colour key does not use. If a picture sets both,
  // trnsAlpha wins over the key.
  png_color_16 key{0, p.keyRed, p.keyGreen, p.keyBlue, p.keyGrey};
  if (!p.trnsAlpha.empty())
    png_set_tRNS(png, info, p.trnsAlpha.data(), static_cast<int>(p.trnsAlpha.size()), nullptr);
  else if (p.trnsKey)
    png_set_tRNS(png, info, nullptr, 0, &key);
  png_write_info(png, info);
  if (p.headerOnly) return true;
  // PNG stores 16-bit samples high byte first, so 0x12, 0xAB in a row goes out as 0xAB, 0x12. The
  // swap is set after the header and before the first row.
  if (p.bitDepth == 16) png_set_swap(png);  // rows hold 16-bit samples little-endian
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  return true;
}

}  // namespace

std::vector<uint8_t> encodePng(const PngPicture& p) {
  // The vectors live here and not in write(), where a longjmp would skip their destructors.
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  std::vector<png_bytep> rows(p.headerOnly ? 0 : p.height);
  // Six RGBA pixels in two rows are 24 bytes, so the stride is 12. A height of 0 must not reach
  // the division.
  const size_t stride = p.height ? p.rows.size() / p.height : 0;
  for (size_t y = 0; y < rows.size(); ++y)
    rows[y] = const_cast<png_bytep>(p.rows.data() + y * stride);
  // An error can leave part of a stream behind; clearing it makes an empty result the sign of
  // failure.
  if (!write(png, info, p, rows.data(), &out)) out.clear();
  png_destroy_write_struct(&png, &info);
  return out;
}

PngPicture rgbaPicture(uint32_t width, uint32_t height, const std::vector<uint32_t>& argb) {
  PngPicture p;
  p.width = width;
  p.height = height;
  // 0x80C86432 becomes the bytes C8 64 32 80: alpha moves from first to last. The values are
  // stored straight, not premultiplied.
  for (uint32_t v : argb) {
    p.rows.push_back(static_cast<uint8_t>(v >> 16));
    p.rows.push_back(static_cast<uint8_t>(v >> 8));
    p.rows.push_back(static_cast<uint8_t>(v));
    p.rows.push_back(static_cast<uint8_t>(v >> 24));
  }
  return p;
}

// Chunk layout after the 8-byte signature: length, type, data, CRC.
size_t chunkOffset(const std::vector<uint8_t>& png, const char* type) {
  for (size_t at = 8; at + 8 <= png.size();) {
    const size_t length = static_cast<size_t>(png[at]) << 24 | png[at + 1] << 16 | png[at + 2] << 8 | png[at + 3];
    if (std::equal(type, type + 4, png.begin() + static_cast<long>(at) + 4)) return at;
    // 12 covers the length, type and CRC fields: IHDR at 8 has 13 data bytes, so the next chunk is
    // at 33.
    at += 12 + length;
  }
  // 0 can mean "not found" because the signature is there, never a chunk.
  return 0;
}

std::vector<uint8_t> withChunk(const std::vector<uint8_t>& png, size_t at, const char* type,
                               const std::vector<uint8_t>& data) {
  return withChunk(png, at, type, data, static_cast<uint32_t>(data.size()));
}

// The declared length is written as given, even when it differs from the data that follows.
std::vector<uint8_t> withChunk(const std::vector<uint8_t>& png, size_t at, const char* type,
                               const std::vector<uint8_t>& data, uint32_t declaredLength) {
  std::vector<uint8_t> chunk;
  for (int shift = 24; shift >= 0; shift -= 8) chunk.push_back(static_cast<uint8_t>(declaredLength >> shift));
  chunk.insert(chunk.end(), type, type + 4);
  chunk.insert(chunk.end(), data.begin(), data.end());
  // The CRC covers type and data but not the length, hence the skipped four bytes.
  const uLong crc = crc32(0, chunk.data() + 4, static_cast<uInt>(chunk.size() - 4));
  for (int shift = 24; shift >= 0; shift -= 8) chunk.push_back(static_cast<uint8_t>(crc >> shift));
  std::vector<uint8_t> out(png.begin(), png.begin() + static_cast<long>(at));
  out.insert(out.end(), chunk.begin(), chunk.end());
  out.insert(out.end(), png.begin() + static_cast<long>(at), png.end());
  return out;
}
