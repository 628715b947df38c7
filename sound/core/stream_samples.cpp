/*
 * Fits each frame to the output's channels, then stores each value as 16-bit or as float scaled to
 * -1.0 up to just under 1.0.
 */
#include "stream_samples.h"

#include <cstring>

namespace sound {

void toStreamSamples(const int16_t* in, size_t frames, uint16_t inChannels, StreamSamples to,
                     uint8_t* out) {
  const auto put = [&](size_t at, int32_t value) {
    if (to.isFloat) {
      const float f = static_cast<float>(value) / 32768.0f;
      // Copied bytewise because out need not be aligned for a float.
      std::memcpy(out + at * 4, &f, 4);
    } else {
      const int16_t s = static_cast<int16_t>(value);
      std::memcpy(out + at * 2, &s, 2);
    }
  };
  for (size_t i = 0; i < frames; ++i) {
    const int16_t* frame = in + i * inChannels;
    const int32_t left = frame[0], right = inChannels > 1 ? frame[1] : frame[0];
    const size_t base = i * to.channels;
    if (to.channels == 1) {
      // Summed in 32 bits, so 32767 + 32767 does not overflow; mono input comes back unchanged.
      put(base, (left + right) / 2);
      continue;
    }
    put(base, left);
    put(base + 1, right);
    for (size_t c = 2; c < to.channels; ++c) put(base + c, 0);
  }
}

}  // namespace sound
