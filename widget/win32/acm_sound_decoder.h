// The knock file opened for decoding piece by piece: MPEG audio layer III and the WAVE
// codecs through the system's ACM codecs (msacm32), PCM and float WAVE samples by our own
// conversion; read through one handle that keeps writers out while the stream lives.
// decode() gives the whole sound in memory, trimmed to its first audible sample, for the
// player that still plays it so.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "acm_converter.h"
#include "knock_player.h"
#include "sound_decoder.h"

namespace merit::win32 {

class AcmSoundDecoder final : public SoundDecoder, public WholeSoundDecoder {
 public:
  OpenedSound open(std::u16string_view path) override;
  std::optional<sound::PcmSound> decode(std::u16string_view path) override;

 private:
  AcmCodecs codecs_;
};

}  // namespace merit::win32
