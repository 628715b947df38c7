/*
 * Samples written pass through a ring, whose unheard end carryOver() moves into a flat list that
 * wroteCarried() then uses up from the front; carryOver() has to come before newStream(), which
 * empties the ring.
 */
#include "stream_backlog.h"

#include <algorithm>

namespace sound {

void StreamBacklog::newStream(uint16_t channels, size_t capacityFrames) {
  // Carried samples are interleaved for the old channel count, so they cannot outlive a change of
  // it.
  if (channels != channels_) {
    carried_.clear();
    carriedAt_ = 0;
  }
  channels_ = channels;
  ring_.assign(capacityFrames * channels, 0);
  head_ = filled_ = 0;
}

void StreamBacklog::clear() {
  head_ = filled_ = 0;
  carried_.clear();
  carriedAt_ = 0;
}

void StreamBacklog::wrote(const int16_t* samples, size_t frames) {
  if (ring_.empty()) return;
  size_t count = frames * channels_;
  if (count > ring_.size()) {  // only the last ring's worth can be unheard
    samples += count - ring_.size();
    count = ring_.size();
  }
  const size_t first = std::min(count, ring_.size() - head_);
  std::copy(samples, samples + first, ring_.begin() + static_cast<ptrdiff_t>(head_));
  std::copy(samples + first, samples + count, ring_.begin());
  head_ = (head_ + count) % ring_.size();
  filled_ = std::min(ring_.size(), filled_ + count);
}

void StreamBacklog::carryOver(size_t unheard) {
  const size_t count = std::min(unheard * channels_, filled_);
  std::vector<int16_t> carried;
  carried.reserve(count + carried_.size() - carriedAt_);
  // With a ring of 8 samples, head_ 2 and count 4, from is 6 and the loop reads 6, 7, 0, 1; the
  // max keeps an empty ring from dividing by zero.
  const size_t from = (head_ + ring_.size() - count) % std::max<size_t>(ring_.size(), 1);
  for (size_t i = 0; i < count; ++i) carried.push_back(ring_[(from + i) % ring_.size()]);
  carried.insert(carried.end(), carried_.begin() + static_cast<ptrdiff_t>(carriedAt_),
                 carried_.end());
  carried_ = std::move(carried);
  carriedAt_ = 0;
  head_ = filled_ = 0;
}

void StreamBacklog::wroteCarried(size_t frames) {
  carriedAt_ = std::min(carried_.size(), carriedAt_ + frames * channels_);
  if (carriedAt_ == carried_.size()) {
    carried_.clear();
    carriedAt_ = 0;
  }
}

}  // namespace sound
