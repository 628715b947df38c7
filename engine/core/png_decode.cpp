#include "png_decode.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <span>
#include <vector>

#include "pixel.h"

namespace exui {
namespace {

// libpng reports errors by longjmp. Everything that lives while a longjmp can happen is
// plain data owned by decodePng, so nothing with a destructor is skipped.
struct Reader {
  const uint8_t* data;
  size_t size;
  size_t pos;
  char error[160];
};

// The message cut to the buffer. (Copied rather than printed: printf's formatting, which
// the engine needs nowhere else, would add some 20 KiB to the DLL.)
void keepMessage(Reader& reader, const char* message) {
  std::strncpy(reader.error, message, sizeof reader.error - 1);
  reader.error[sizeof reader.error - 1] = '\0';
}

void readBytes(png_structp png, png_bytep out, size_t count) {
  auto* r = static_cast<Reader*>(png_get_io_ptr(png));
  if (count > r->size - r->pos) png_error(png, "the data ends early");
  std::memcpy(out, r->data + r->pos, count);
  r->pos += count;
}

void onError(png_structp png, png_const_charp message) {
  auto* r = static_cast<Reader*>(png_get_error_ptr(png));
  keepMessage(*r, message ? message : "unknown error");
  std::longjmp(png_jmpbuf(png), 1);
}

void onWarning(png_structp, png_const_charp) {}

// Reads the header and asks libpng for 8-bit RGBA rows. False on any error.
bool readHeader(png_structp png, png_infop info, Reader* reader, uint32_t* width,
                uint32_t* height) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_read_fn(png, reader, readBytes);
  png_set_user_limits(png, kMaxPngSide, kMaxPngSide);
  // Of the ancillary chunks only tRNS counts: every other one is passed over unread, by
  // the engine's reduced libpng (which still reads iTXt and zTXt) as by a whole one. So
  // none is held in memory, and a chunk that declares 2 GB allocates nothing, where a
  // libpng that reads it first allocates and clears a buffer of that size.
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
  // The chunks' CRCs guard the data as stored; zlib's own sum over every decoded byte
  // would take a quarter of the decoding on top.
  png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
  // Let mutated bytes reach the decoder instead of stopping at the checksums.
  png_set_crc_action(png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
#endif
  png_read_info(png, info);
  *width = png_get_image_width(png, info);
  *height = png_get_image_height(png, info);
  if (static_cast<uint64_t>(*width) * *height > kMaxPngPixels)
    png_error(png, "the picture is too large");

  const png_byte colorType = png_get_color_type(png, info);
  png_set_expand(png);  // palette, grey below 8 bits and tRNS become 8-bit channels
  png_set_strip_16(png);
  if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
    png_set_gray_to_rgb(png);
  if (!(colorType & PNG_COLOR_MASK_ALPHA)) png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != static_cast<size_t>(*width) * 4)
    png_error(png, "unexpected row layout");
  return true;
}

// RGBA bytes in place to premultiplied 0xAARRGGBB words. Pictures are mostly clear or
// solid, whose pixels need no arithmetic.
void premultiplyRgba(uint32_t* pixels, size_t count) {
  for (uint32_t& word : std::span(pixels, count)) {
    uint8_t c[4];
    std::memcpy(c, &word, 4);
    const uint32_t a = c[3];
    const uint32_t argb = a << 24 | uint32_t{c[0]} << 16 | uint32_t{c[1]} << 8 | c[2];
    word = a == 0 ? 0 : a == 255 ? argb : (argb & 0xFF000000u) | (scalePixel(argb, a) & 0x00FFFFFFu);
  }
}

bool readImage(png_structp png, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_image(png, rows);
  png_read_end(png, nullptr);  // checks the rest of the stream, keeps none of it
  return true;
}

// One row buffer for the whole picture; each row goes to the sink as soon as it is read.
bool readRowByRow(png_structp png, uint32_t* row, Size size, PngRowSink& sink) {
  if (setjmp(png_jmpbuf(png))) return false;
  for (int32_t y = 0; y < size.height; ++y) {
    png_read_row(png, reinterpret_cast<png_bytep>(row), nullptr);
    premultiplyRgba(row, static_cast<size_t>(size.width));
    sink.row(row);
  }
  png_read_end(png, nullptr);
  return true;
}

// libpng's structures, freed however the decoding ends (an allocation that throws too).
class PngRead {
 public:
  explicit PngRead(Reader& reader)
      : png_(png_create_read_struct(PNG_LIBPNG_VER_STRING, &reader, onError, onWarning)),
        info_(png_ ? png_create_info_struct(png_) : nullptr) {}
  PngRead(const PngRead&) = delete;
  PngRead& operator=(const PngRead&) = delete;
  ~PngRead() { png_destroy_read_struct(&png_, info_ ? &info_ : nullptr, nullptr); }
  png_structp png() const { return png_; }
  png_infop info() const { return info_; }

 private:
  png_structp png_;
  png_infop info_;
};

bool isPng(const uint8_t* data, size_t size, Reader& reader) {
  if (data != nullptr && size >= 8 && png_sig_cmp(data, 0, 8) == 0) return true;
  keepMessage(reader, "not a PNG file");
  return false;
}

// The whole picture of a PNG whose header has been read, premultiplied, into an image of
// its size.
bool readWhole(png_structp png, Image& image) {
  std::vector<png_bytep> rows(static_cast<size_t>(image.height));
  for (int32_t y = 0; y < image.height; ++y)
    rows[static_cast<size_t>(y)] = reinterpret_cast<png_bytep>(image.row(y));
  if (!readImage(png, rows.data())) return false;
  premultiplyRgba(image.pixels.data(), image.pixels.size());
  return true;
}

bool decodeInto(const uint8_t* data, size_t size, Image& image, Reader& reader) {
  if (!isPng(data, size, reader)) return false;
  const PngRead read(reader);
  uint32_t width = 0, height = 0;
  if (!read.info() || !readHeader(read.png(), read.info(), &reader, &width, &height)) return false;
  image = Image(static_cast<int32_t>(width), static_cast<int32_t>(height));
  return readWhole(read.png(), image);
}

}  // namespace

bool decodePngRows(const uint8_t* data, size_t size, PngRowSink& sink) {
  Reader reader{data, size, 0, {}};
  if (!isPng(data, size, reader)) return false;
  const PngRead read(reader);
  uint32_t width = 0, height = 0;
  if (!read.info() || !readHeader(read.png(), read.info(), &reader, &width, &height)) return false;
  const Size picture{static_cast<int32_t>(width), static_cast<int32_t>(height)};
  if (png_get_interlace_type(read.png(), read.info()) != PNG_INTERLACE_NONE) {
    // Each pass of an interlaced picture fills every row again: it is decoded whole.
    Image image(picture.width, picture.height);
    if (!readWhole(read.png(), image)) return false;
    sink.begin(picture);
    for (int32_t y = 0; y < picture.height; ++y) sink.row(image.row(y));
    return true;
  }
  std::vector<uint32_t> row(width);
  sink.begin(picture);
  return readRowByRow(read.png(), row.data(), picture, sink);
}

DecodedPng decodePng(const uint8_t* data, size_t size) {
  DecodedPng out;
  Reader reader{data, size, 0, {}};
  keepMessage(reader, "cannot start libpng");
  if (!decodeInto(data, size, out.image, reader)) {
    out.image = Image();
    out.error = reader.error;
    return out;
  }
  out.ok = true;
  return out;
}

}  // namespace exui
