#include "knock_sound_service.h"

#include <stdexcept>

namespace merit::win32 {

KnockSoundService::KnockSoundService(WaveOutDevice::WhenSilent whenSilent)
    : wake_(CreateEventW(nullptr, FALSE, FALSE, nullptr)),
      device_(whenSilent),
      player_(system_, decoder_, device_, system_, clock_) {}

void KnockSoundService::waitForWork() {
  const HANDLE handles[] = {wake_.get(), device_.event()};
  const DWORD count = handles[1] ? 2 : 1;
  for (;;) {
    // The multimedia devices opened here may post to windows of this thread (the sound
    // stack's own), so the thread keeps its messages moving while it waits.
    const DWORD woken = MsgWaitForMultipleObjects(count, handles, FALSE, INFINITE, QS_ALLINPUT);
    if (woken == WAIT_OBJECT_0) return;
    if (woken == WAIT_OBJECT_0 + 1 && count == 2) {
      device_.serviceEvent();
      continue;
    }
    if (woken == WAIT_OBJECT_0 + count) {
      MSG msg;
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
      continue;
    }
    // It cannot wait (no event): the sound thread gives up rather than spin.
    throw std::runtime_error("the sound thread cannot wait");
  }
}

}  // namespace merit::win32
