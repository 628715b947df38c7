// A sound decoded piece by piece, so that a file of any length plays with bounded memory:
// 16-bit PCM with one or two channels, from the first sample the encoder put in to its
// last (the codecs' delay and the encoder's padding already removed).
#pragma once

#include <cstddef>
#include <cstdint>

namespace sound {

struct PcmFormat {
  uint32_t sampleRate = 0;
  uint16_t channels = 0;  // 1 or 2
  friend bool operator==(const PcmFormat&, const PcmFormat&) = default;
};

class PcmStream {
 public:
  virtual ~PcmStream() = default;
  virtual PcmFormat format() const = 0;
  // Writes up to maxFrames frames (interleaved) to out and returns how many it wrote; fewer
  // only at the end, or when more() says the stream goes on. 0 and not more(): the sound has
  // ended, or cannot be read further.
  virtual size_t read(int16_t* out, size_t maxFrames) = 0;
  // After a read() that gave fewer frames than asked (none, perhaps): the sound goes on at
  // the next read() (a search past damage is done a piece at a time, each read() short).
  virtual bool more() const { return false; }
  // Moves to `frame` of the sound at once, where the stream can (samples stored as they
  // are play from any frame); false: it cannot, and the caller reads up to it instead.
  virtual bool seek(uint64_t frame) {
    (void)frame;
    return false;
  }
};

}  // namespace sound
