/*
 * Gathers a decoder's stream into one interleaved buffer, piece by piece, then erases the quiet
 * start from that buffer in place.
 */
#include "whole_sound.h"

#include <algorithm>
#include <cstdlib>

#include "audible_level.h"

namespace bench {

void startAtFirstAudibleSample(PcmSound& sound, size_t skipFrames) {
  if (sound.channels == 0) return;
  const size_t skip = std::min(skipFrames, sound.frames()) * sound.channels;
  const auto audible = std::find_if(sound.samples.begin() + static_cast<ptrdiff_t>(skip),
                                    sound.samples.end(),
                                    [](int16_t s) { return std::abs(int{s}) >= sound::kAudibleLevel; });
  size_t from = skip;
  if (audible != sound.samples.end()) {
    const size_t index = static_cast<size_t>(audible - sound.samples.begin());
    // The audible sample may be in any channel, so the cut moves back to the start of its frame:
    // in stereo, index 7 gives 6. Cutting at 7 would swap left and right.
    from = index - index % sound.channels;
  }
  sound.samples.erase(sound.samples.begin(), sound.samples.begin() + static_cast<ptrdiff_t>(from));
}

std::optional<PcmSound> decodeWhole(sound::Decoder& decoder, std::u16string_view path) {
  // A knock, not a song: 16 Mi samples are 3 minutes of 44.1 kHz stereo.
  constexpr size_t kLargestWholeSound = 16u << 20;
  const sound::OpenedSound opened = decoder.open(path);
  if (!opened.stream) return std::nullopt;
  const sound::PcmFormat format = opened.stream->format();
  PcmSound pcm{format.sampleRate, format.channels, {}};
  constexpr size_t kPiece = 8192;
  for (;;) {
    const size_t at = pcm.samples.size();
    // Tested before each piece, so the result can exceed the limit by less than one piece; a
    // longer sound is cut short, not refused.
    if (at >= kLargestWholeSound) break;
    pcm.samples.resize(at + kPiece * format.channels);
    const size_t frames = opened.stream->read(pcm.samples.data() + at, kPiece);
    // Cuts the buffer back to the frames really read, so a short read leaves no zeros between
    // pieces.
    pcm.samples.resize(at + frames * format.channels);
    if (frames == 0 && !opened.stream->more()) break;
  }
  if (pcm.samples.empty()) return std::nullopt;
  startAtFirstAudibleSample(pcm, 0);
  return pcm;
}

}  // namespace bench
