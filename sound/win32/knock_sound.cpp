#include "knock_sound.h"

#include "knock_sound_service.h"
#include "sound_thread.h"
#include "win32_threads.h"

namespace sound {

std::unique_ptr<KnockSound> makeKnockSound() {
  // Without its service the thread drops every request: the program runs silent.
  std::unique_ptr<SoundService> service;
  try {
    service = std::make_unique<win32::KnockSoundService>();
  } catch (...) {
  }
  return std::make_unique<SoundThread>(std::move(service),
                                       std::make_unique<win32::Win32ThreadLauncher>(),
                                       std::make_unique<win32::SrwRequestLock>());
}

}  // namespace sound
