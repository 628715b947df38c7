// What the sound thread runs on Windows: the knock player over the decoder, the output
// device and the command-string fallback, waiting between requests for the device's own
// events (room for more samples, the end of a sound), the player's deadlines (the end of
// the grace period) and the messages of the sound stack's windows. The sound thread is an
// MMCSS "Audio" task while the device is open (a stream plays or may play at once), and an
// ordinary thread at rest, as the scheduler asks (the service is made on the program's
// thread but used and destroyed on the sound thread). At rest (a second with nothing to
// do) the thread gives back its stack's unused pages.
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
#include "tick_clock.h"
#include "win32_handle.h"

namespace sound::win32 {

class KnockSoundService final : public SoundService {
 public:
  KnockSoundService();
  void load(std::u16string_view path) override {
    player_.load(path);
    followDevice();
  }
  void play(std::u16string_view path) override {
    player_.play(path);
    followDevice();
  }
  Woken waitForWork() override;
  void pump() override {
    player_.pump();
    followDevice();
  }
  void abandon() override {
    player_.abandon();
    followDevice();
  }
  void wake() override { SetEvent(wake_.get()); }

 private:
  // An MMCSS task exactly while the device is open.
  void followDevice() {
    if (player_.deviceOpen()) {
      audioTask_.join();
    } else {
      audioTask_.leave();
    }
  }

  MmcssAudioTask audioTask_;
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
