/*
 * Trims a decoded sound in place so that it starts on the frame of its first audible sample.
 */
#include "pcm_sound.h"

#include <algorithm>
#include <cstdlib>

namespace sound {

void startAtFirstAudibleSample(PcmSound& sound, size_t skipFrames) {
  if (sound.channels == 0) return;
  const size_t skip = std::min(skipFrames, sound.frames()) * sound.channels;
  const auto audible = std::find_if(sound.samples.begin() + static_cast<ptrdiff_t>(skip),
                                    sound.samples.end(),
                                    [](int16_t s) { return std::abs(int{s}) >= kAudibleLevel; });
  size_t from = skip;
  if (audible != sound.samples.end()) {
    const size_t index = static_cast<size_t>(audible - sound.samples.begin());
    // Back to the frame's start, so the channels stay in step: in stereo, a hit at sample 7 cuts
    // from 6.
    from = index - index % sound.channels;
  }
  sound.samples.erase(sound.samples.begin(), sound.samples.begin() + static_cast<ptrdiff_t>(from));
}

}  // namespace sound
