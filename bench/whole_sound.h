// A sound decoded whole into memory and started at its first audible sample, as the
// benchmark's reference player plays it (the program itself plays any file piece by piece).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "decoder.h"

namespace bench {

struct PcmSound {
  uint32_t sampleRate = 0;
  uint16_t channels = 0;
  std::vector<int16_t> samples;  // interleaved
  size_t frames() const { return channels ? samples.size() / channels : 0; }
};

// Drops the first `skipFrames` frames (the codecs' delay), then every frame before the
// first one with a sample at kAudibleLevel or louder: a knock starts with its strike. A sound
// with nothing audible after the delay is left as it is after the delay.
void startAtFirstAudibleSample(PcmSound& sound, size_t skipFrames);

// The file decoded whole (up to a few minutes) and started at its first audible sample;
// nothing when the decoder does not read it or it holds no sample.
std::optional<PcmSound> decodeWhole(sound::Decoder& decoder, std::u16string_view path);

}  // namespace bench
