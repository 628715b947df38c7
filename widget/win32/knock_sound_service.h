// What the sound thread runs on Windows: the knock player over the ACM decoder, the
// waveOut device and the command-string fallback, waiting between requests for the
// device's own events (the end of a sound) and the messages of the sound stack's windows.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>

#include "acm_sound_decoder.h"
#include "knock_player.h"
#include "sound_thread.h"
#include "system_sound.h"
#include "wave_out_device.h"
#include "win32_handle.h"

namespace merit::win32 {

class TickClock final : public MonotonicClock {
 public:
  uint64_t milliseconds() const override { return GetTickCount64(); }
};

class KnockSoundService final : public SoundService {
 public:
  explicit KnockSoundService(WaveOutDevice::WhenSilent whenSilent = WaveOutDevice::WhenSilent::Close);
  void load(std::u16string_view path) override { player_.load(path); }
  void play(std::u16string_view path) override { player_.play(path); }
  void waitForWork() override;
  void wake() override { SetEvent(wake_.get()); }

 private:
  winapi::UniqueKernelHandle wake_;  // auto-reset
  SystemSound system_;
  AcmSoundDecoder decoder_;
  WaveOutDevice device_;
  TickClock clock_;
  KnockPlayer player_;
};

}  // namespace merit::win32
