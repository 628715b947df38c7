/*
 * Decodes layer III audio to 16-bit samples through libmpg123's feed interface. The factory fixes
 * rate and channels from a frame header. The handle keeps unread bytes and decoder state between
 * conversions, so calls must follow stream order.
 */
#include "mpg123_codec.h"

#include <mpg123.h>

#include <cstring>
#include <vector>

namespace sound::test {
namespace {

class Mpg123Codec final : public Codec {
 public:
  Mpg123Codec(long rate, int channels) : rate_(rate), channels_(channels) {
    int error = MPG123_OK;
    handle_ = mpg123_new(nullptr, &error);
    if (!handle_) return;
    mpg123_param(handle_, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    mpg123_param(handle_, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0);
    // Clears the library's default formats, so the one set next is the only output it may choose.
    mpg123_format_none(handle_);
    mpg123_format(handle_, rate, channels == 1 ? MPG123_MONO : MPG123_STEREO,
                  MPG123_ENC_SIGNED_16);
    if (mpg123_open_feed(handle_) != MPG123_OK) {
      mpg123_delete(handle_);
      // A null handle makes every later conversion return nullopt.
      handle_ = nullptr;
    }
  }
  ~Mpg123Codec() override {
    if (handle_) mpg123_delete(handle_);
  }
  std::optional<Step> convert(std::span<const uint8_t> input, bool,
                              std::span<int16_t> output) override {
    if (!handle_) return std::nullopt;
    if (!input.empty() && mpg123_feed(handle_, input.data(), input.size()) != MPG123_OK) {
      return std::nullopt;
    }
    size_t produced = 0;
    while (produced < output.size()) {
      size_t bytes = 0;
      const int result =
          mpg123_read(handle_, output.data() + produced,
                      (output.size() - produced) * sizeof(int16_t), &bytes);
      // The library counts bytes, the caller samples: 4608 bytes add 2304.
      produced += bytes / sizeof(int16_t);
      // A new format is announced before its samples, often with zero bytes, so stopping there
      // would lose ready output.
      if (result == MPG123_NEW_FORMAT || (result == MPG123_OK && bytes > 0)) continue;
      break;  // MPG123_NEED_MORE, or a frame it could not read: on with the next input
    }
    // All input counts as consumed because the library buffers it; an empty input can still drain
    // samples.
    return Step{input.size(), produced};
  }
  std::unique_ptr<Codec> fresh() const override {
    return std::make_unique<Mpg123Codec>(rate_, channels_);
  }

 private:
  long rate_;
  int channels_;
  mpg123_handle* handle_ = nullptr;
};

}  // namespace

std::unique_ptr<Codec> Mpg123Codecs::mpegAudio(const MpegFrameHeader& header) {
  if (header.layer != 3) return nullptr;
  return std::make_unique<Mpg123Codec>(header.sampleRate, header.channels);
}

}  // namespace sound::test
