/*
 * Streams samples through a ring of waveOut buffers, refilling each one once the driver has
 * finished with it. write() starts at next_ and goes on until the samples run out or it meets a
 * buffer still in use, and returns how many frames it took so that the caller can offer the rest
 * later. cut() takes all buffers back at once and restarts the ring, and close() relies on it
 * before releasing the device.
 */
#include "wave_out_device.h"

#include <algorithm>

#include "pcm16_format.h"

namespace sound::win32 {

bool WaveOutDevice::open(const sound::PcmFormat& format) {
  if (out_ && format_ == format) return true;
  close();
  // The device is opened with an event callback, so without an event there would be nothing to
  // signal finished buffers.
  if (!event_) return false;
  WAVEFORMATEX wave = pcm16Format(format);
  HWAVEOUT out = nullptr;
  if (waveOutOpen(&out, WAVE_MAPPER, &wave, reinterpret_cast<DWORD_PTR>(event_), 0,
                  CALLBACK_EVENT) != MMSYSERR_NOERROR) {
    return false;
  }
  out_ = out;
  format_ = format;
  next_ = 0;
  return true;
}

void WaveOutDevice::giveBack(Buffer& buffer) {
  if (buffer.prepared) waveOutUnprepareHeader(out_, &buffer.header, sizeof buffer.header);
  buffer.prepared = false;
}

void WaveOutDevice::cut() {
  if (!out_) return;
  // The reset must come first: a header still queued cannot be unprepared.
  waveOutReset(out_);  // every buffer comes back done
  for (Buffer& b : buffers_) giveBack(b);
  next_ = 0;
}

std::optional<size_t> WaveOutDevice::write(const int16_t* samples, size_t frames) {
  if (!out_) return std::nullopt;
  size_t taken = 0;
  // A buffer's samples may be reassigned only when the driver is done with it, since that can move
  // the memory it plays from. With all four free, 100000 frames go out as 48000, 48000 and 4000,
  // and next_ moves on by three.
  while (taken < frames && buffers_[next_].done()) {
    Buffer& b = buffers_[next_];
    giveBack(b);
    const size_t n = std::min(frames - taken, kBufferFrames);
    // Each buffer as large as what it is given: a short knock needs a fraction of one.
    const int16_t* from = samples + taken * format_.channels;
    b.samples.assign(from, from + n * format_.channels);
    b.header = WAVEHDR{};
    b.header.lpData = reinterpret_cast<LPSTR>(b.samples.data());
    b.header.dwBufferLength = static_cast<DWORD>(n * format_.channels * sizeof(int16_t));
    if (waveOutPrepareHeader(out_, &b.header, sizeof b.header) != MMSYSERR_NOERROR) {
      return std::nullopt;
    }
    b.prepared = true;
    if (waveOutWrite(out_, &b.header, sizeof b.header) != MMSYSERR_NOERROR) return std::nullopt;
    taken += n;
    next_ = (next_ + 1) % kBuffers;
  }
  return taken;
}

bool WaveOutDevice::playing() {
  return std::any_of(buffers_.begin(), buffers_.end(), [](Buffer& b) { return !b.done(); });
}

bool WaveOutDevice::reopen() {
  const sound::PcmFormat format = format_;
  close();
  return open(format);
}

void WaveOutDevice::close() {
  if (!out_) return;
  // waveOutClose fails while buffers are queued, so they are taken back first.
  cut();
  waveOutClose(out_);
  out_ = nullptr;
  // Swapping with an empty vector releases the memory, which clear() would keep.
  for (Buffer& b : buffers_) std::vector<int16_t>().swap(b.samples);
}

}  // namespace sound::win32
