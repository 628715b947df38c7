// The sound's 16-bit samples in the form an output stream takes when the engine will not
// convert them itself: 16-bit or 32-bit float, in the stream's channels (mono to the first
// two, stereo to the first two, other channels silent; stereo to mono as their mean).
#pragma once

#include <cstddef>
#include <cstdint>

namespace sound {

struct StreamSamples {
  uint16_t channels = 0;
  bool isFloat = false;
  size_t frameBytes() const { return size_t{channels} * (isFloat ? 4 : 2); }
  friend bool operator==(const StreamSamples&, const StreamSamples&) = default;
};

// Writes `frames` frames of `in` (`inChannels` interleaved) to `out` in the form `to`.
void toStreamSamples(const int16_t* in, size_t frames, uint16_t inChannels, StreamSamples to,
                     uint8_t* out);

}  // namespace sound
