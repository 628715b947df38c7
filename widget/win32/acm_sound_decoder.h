// The knock file decoded to 16-bit PCM in memory: MPEG audio layer III through the system's
// ACM codec (msacm32), RIFF WAVE PCM as it is; either starts at its first audible sample.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "knock_player.h"

namespace merit::win32 {

class AcmSoundDecoder final : public WholeSoundDecoder {
 public:
  std::optional<sound::PcmSound> decode(std::u16string_view path) override;
};

// The bytes of a whole file (up to a sane size); nothing when it cannot be read.
std::optional<std::vector<uint8_t>> readWholeFile(std::u16string_view path);
// The decoding itself, for the file's bytes.
std::optional<sound::PcmSound> decodeSoundFile(std::span<const uint8_t> file);

}  // namespace merit::win32
