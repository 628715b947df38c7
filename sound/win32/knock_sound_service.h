// What the sound thread runs on Windows: the knock player over the decoder, the output
// device and the command-string fallback, waiting between requests for the device's own
// events (room for more samples, the end of a sound), the player's deadlines (the end of
// the grace period) and the messages of the sound stack's windows. The sound thread is an
// MMCSS "Audio" task from its first request to its end (the service is made on the
// program's thread but used and destroyed on the sound thread). At rest (a second with
// nothing to do) the thread gives back its stack's unused pages.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>

#include "knock_player.h"
#include "mmcss_audio_task.h"
#include "system_output_device.h"
#include "sound_thread.h"
#include "system_sound.h"
#include "system_decoder.h"
#include "win32_handle.h"

namespace sound::win32 {

class TickClock final : public MonotonicClock {
 public:
  uint64_t milliseconds() const override { return GetTickCount64(); }
};

class KnockSoundService final : public SoundService {
 public:
  KnockSoundService();
  void load(std::u16string_view path) override {
    onSoundThread();
    player_.load(path);
  }
  void play(std::u16string_view path) override {
    onSoundThread();
    player_.play(path);
  }
  Woken waitForWork() override;
  void pump() override { player_.pump(); }
  void abandon() override { player_.abandon(); }
  void wake() override { SetEvent(wake_.get()); }

 private:
  void onSoundThread() {
    if (!audioTask_) audioTask_.emplace();
  }

  std::optional<MmcssAudioTask> audioTask_;
  winapi::UniqueKernelHandle wake_;         // auto-reset
  winapi::UniqueKernelHandle deviceEvent_;  // auto-reset, signalled by the device
  SystemSound system_;
  SystemDecoder decoder_;
  SystemOutputDevice device_;
  TickClock clock_;
  KnockPlayer player_;
  bool stackGivenBack_ = false;  // since the last work
};

}  // namespace sound::win32
