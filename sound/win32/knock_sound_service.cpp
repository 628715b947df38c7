#include "knock_sound_service.h"

#include <algorithm>

#include "plain_failure.h"
#include "unused_stack.h"

namespace sound::win32 {
namespace {

// Nothing to do for this long: the thread is at rest, and gives back its stack's pages.
constexpr DWORD kRestMs = 1000;

}  // namespace

KnockSoundService::KnockSoundService()
    : wake_(CreateEventW(nullptr, FALSE, FALSE, nullptr)),
      deviceEvent_(CreateEventW(nullptr, FALSE, FALSE, nullptr)),
      device_(deviceEvent_.get()),
      player_(system_, system_, decoder_, device_, system_, clock_, device_.graceMs(),
              device_.retry()) {}

SoundService::Woken KnockSoundService::waitForWork() {
  const HANDLE handles[] = {wake_.get(), deviceEvent_.get()};
  const DWORD count = handles[1] ? 2 : 1;
  for (;;) {
    DWORD timeout = INFINITE;
    if (const std::optional<uint64_t> at = player_.deadline()) {
      const uint64_t now = clock_.milliseconds();
      timeout = *at > now ? static_cast<DWORD>(std::min<uint64_t>(*at - now, INFINITE - 1)) : 0;
    }
    // Waiting without end starts with a wait of kRestMs; once that passes with nothing to
    // do, the stack is given back, once per rest.
    const bool resting = timeout == INFINITE && !stackGivenBack_;
    // The multimedia devices opened here may post to windows of this thread (the sound
    // stack's own), so the thread keeps its messages moving while it waits.
    const DWORD woken = MsgWaitForMultipleObjects(count, handles, FALSE,
                                                  resting ? kRestMs : timeout, QS_ALLINPUT);
    if (woken == WAIT_TIMEOUT && resting) {
      winapi::releaseUnusedStack();
      stackGivenBack_ = true;
      continue;
    }
    const bool work = (woken == WAIT_OBJECT_0 + 1 && count == 2) || woken == WAIT_TIMEOUT;
    if (woken == WAIT_OBJECT_0 || work) stackGivenBack_ = false;  // the next rest gives back
    if (woken == WAIT_OBJECT_0) return Woken::Request;
    if (work) return Woken::Work;
    if (woken == WAIT_OBJECT_0 + count) {
      MSG msg;
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
      continue;
    }
    // It cannot wait (no event): the sound thread gives up rather than spin.
    throw winapi::PlainFailure("the sound thread cannot wait");
  }
}

}  // namespace sound::win32
