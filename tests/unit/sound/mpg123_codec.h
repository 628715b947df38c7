// A real layer III codec for the native tests: libmpg123, the library Wine's ACM MP3 codec
// is built on, driven as that codec drives it (fed whatever bytes come, every decoded
// sample given, none trimmed), so a stream can be compared with itself decoded another way.
#pragma once

#include <memory>

#include "sound_file_streams.h"

namespace sound::test {

class Mpg123Codecs final : public Codecs {
 public:
  std::unique_ptr<Codec> mpegAudio(const MpegFrameHeader& header) override;
  std::unique_ptr<Codec> waveCodec(const WaveFormat&) override { return nullptr; }
  // The delay of the synthesis the library puts before the first sample (as under Wine).
  uint32_t mpegDecoderDelay() const override { return 529; }
};

}  // namespace sound::test
