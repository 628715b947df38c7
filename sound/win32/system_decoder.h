// The knock file opened for decoding piece by piece: MPEG audio layer III and the WAVE
// codecs through the system's ACM codecs (msacm32), PCM and float WAVE samples by our own
// conversion; read through one handle that keeps writers out while the stream lives.
// decode() gives a short sound whole in memory, trimmed to its first audible sample, for the
// benchmark's reference player, which plays it so.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "acm_codecs.h"
#include "pcm_sound.h"
#include "decoder.h"

namespace sound::win32 {

class SystemDecoder final : public Decoder {
 public:
  OpenedSound open(std::u16string_view path) override;
  std::optional<sound::PcmSound> decode(std::u16string_view path);

 private:
  AcmCodecs codecs_;
};

}  // namespace sound::win32
