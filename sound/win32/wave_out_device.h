// The knock's output device through waveOut, in the sound's own format: a few buffers
// played in turn, each filled again as the device gives it back, so a sound of any length
// streams through a fixed amount of memory; a knock cuts them all (waveOutReset) and the
// sound starts again in the first. The device signals the owner's event as each buffer is
// done (and when it opens and closes).
#pragma once

#include <windows.h>
#include <mmsystem.h>

#include <array>
#include <atomic>
#include <vector>

#include "output_device.h"

namespace sound::win32 {

class WaveOutDevice final : public OutputDevice {
 public:
  static constexpr size_t kBuffers = 4;
  static constexpr size_t kBufferFrames = 48000;  // at most; the sound's start fits in one

  explicit WaveOutDevice(HANDLE event) : event_(event) {}
  WaveOutDevice(const WaveOutDevice&) = delete;
  WaveOutDevice& operator=(const WaveOutDevice&) = delete;
  ~WaveOutDevice() { close(); }

  bool open(const sound::PcmFormat& format) override;
  void cut() override;
  std::optional<size_t> write(const int16_t* samples, size_t frames) override;
  bool playing() override;
  void close() override;
  // What was queued is let go: waveOut's buffers are the driver's once written.
  bool reopen() override;
  // Its buffers are the driver's once written: nothing of its own to play on.
  bool serve() override { return true; }
  // WAVE_MAPPER's stream is the system's to move to another output.
  bool outputChanged() override { return false; }

 private:
  struct Buffer {
    WAVEHDR header{};
    std::vector<int16_t> samples;
    bool prepared = false;
    // The driver's thread sets WHDR_DONE: read with a barrier, so the buffer's state after
    // it is the driver's too.
    bool done() {
      return !prepared ||
             (std::atomic_ref<DWORD>(header.dwFlags).load(std::memory_order_acquire) & WHDR_DONE);
    }
  };
  void giveBack(Buffer& buffer);

  HANDLE event_;
  HWAVEOUT out_ = nullptr;
  sound::PcmFormat format_;
  std::array<Buffer, kBuffers> buffers_;
  size_t next_ = 0;  // the buffer filled next: they play in the order they were written
};

}  // namespace sound::win32
