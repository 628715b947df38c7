// A RIFF WAVE file of 16-bit PCM: where its samples lie and in what format. Anything else
// (compressed formats, other sample sizes) is left to the system's own player.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace merit::sound {

struct WavePcm {
  uint32_t sampleRate = 0;
  uint16_t channels = 0;
  size_t dataOffset = 0;
  size_t dataBytes = 0;  // whole frames, cut to what the file holds
  friend bool operator==(const WavePcm&, const WavePcm&) = default;
};

std::optional<WavePcm> parseWavePcm(std::span<const uint8_t> file);

}  // namespace merit::sound
