// The output device as the knock's player drives it: samples queued piece by piece in the
// sound's own format and played in order, cut at once when the next knock restarts the
// sound. The device keeps a bounded queue of its own (a few buffers); the player fills it
// as it empties.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "pcm_stream.h"

namespace sound {

class OutputDevice {
 public:
  // Opens the device for sounds of this format (an open device in another format is opened
  // anew); false when there is no device.
  virtual bool open(const sound::PcmFormat& format) = 0;
  // Stops what plays at once and drops what is queued; the device stays open.
  virtual void cut() = 0;
  // Queues up to `frames` frames (interleaved) after those queued and returns how many it
  // took: fewer when its queue is full. Nothing when the device has failed.
  virtual std::optional<size_t> write(const int16_t* samples, size_t frames) = 0;
  // Plays on what the device holds of its own (what a reopening carried over) as far as it
  // has room, whether the player writes more or not; run at each of its events. False when
  // the device has failed (its stream dead).
  virtual bool serve() = 0;
  // Queued samples are still to be heard.
  virtual bool playing() = 0;
  virtual void close() = 0;
  // Opens the device anew on the system's output as it is now, in the format it has, and
  // queues there first what was queued and not yet heard: the sound goes on where it was.
  // False when it cannot open (it is closed then).
  virtual bool reopen() = 0;
  // True once after the system's output (its default endpoint) has changed since the device
  // was last opened or asked: an open device plays on the old output until it is opened
  // anew. The device's event is signalled when the output changes, open or not.
  virtual bool outputChanged() = 0;

 protected:
  ~OutputDevice() = default;
};

}  // namespace sound
