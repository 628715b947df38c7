// A decoded sound: 16-bit PCM, interleaved, in memory, ready to be played from its start.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sound {

struct PcmSound {
  uint32_t sampleRate = 0;
  uint16_t channels = 0;
  std::vector<int16_t> samples;  // interleaved
  size_t frames() const { return channels ? samples.size() / channels : 0; }
};

// Below this a sample is near-silence: about -40 dBFS.
constexpr int kAudibleLevel = 328;

// Drops the first `skipFrames` frames (the codecs' delay), then every frame before the
// first one with a sample at kAudibleLevel or louder: a knock starts with its strike. A sound
// with nothing audible after the delay is left as it is after the delay.
void startAtFirstAudibleSample(PcmSound& sound, size_t skipFrames);

}  // namespace sound
