// What an output stream holds that a stream opened in its place must play: the last frames
// written to the stream (as many as its buffer holds, in a ring) and, after a reopening,
// those the old stream had not played yet, carried over to be written first. A reopening
// carries over again what the new stream had not played of either.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sound {

class StreamBacklog {
 public:
  // A new stream of `capacityFrames` frames of `channels` channels: the ring starts empty,
  // what is carried stays.
  void newStream(uint16_t channels, size_t capacityFrames);
  // Nothing written, nothing carried (a cut, a close).
  void clear();
  void wrote(const int16_t* samples, size_t frames);
  // The last `unheard` frames written (at most what the ring holds) are carried over, ahead
  // of what was carried and not yet written.
  void carryOver(size_t unheard);

  size_t carriedFrames() const { return channels_ ? (carried_.size() - carriedAt_) / channels_ : 0; }
  // Stays valid across wrote(): the ring is other storage.
  const int16_t* carried() const { return carried_.data() + carriedAt_; }
  // The first `frames` frames carried have been written to the new stream.
  void wroteCarried(size_t frames);

 private:
  uint16_t channels_ = 0;
  std::vector<int16_t> ring_;
  size_t head_ = 0;    // the sample written next
  size_t filled_ = 0;  // samples in the ring
  std::vector<int16_t> carried_;
  size_t carriedAt_ = 0;  // samples of carried_ already written
};

}  // namespace sound
