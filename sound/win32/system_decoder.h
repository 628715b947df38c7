// The knock file opened for decoding piece by piece: MPEG audio layer III and the WAVE
// codecs through the system's ACM codecs (msacm32), PCM and float WAVE samples by our own
// conversion; read through one handle that keeps writers out while the stream lives.
#pragma once

#include <cstdint>
#include <string_view>

#include "acm_codecs.h"
#include "decoder.h"

namespace sound::win32 {

class SystemDecoder final : public Decoder {
 public:
  OpenedSound open(std::u16string_view path) override;

 private:
  AcmCodecs codecs_;
};

}  // namespace sound::win32
