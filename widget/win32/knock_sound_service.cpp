#include "knock_sound_service.h"

#include <algorithm>

namespace merit::win32 {

KnockSoundService::KnockSoundService()
    : wake_(CreateEventW(nullptr, FALSE, FALSE, nullptr)),
      deviceEvent_(CreateEventW(nullptr, FALSE, FALSE, nullptr)),
      device_(deviceEvent_.get()),
      player_(system_, system_, decoder_, device_, system_, clock_) {}

void KnockSoundService::waitForWork() {
  const HANDLE handles[] = {wake_.get(), deviceEvent_.get()};
  const DWORD count = handles[1] ? 2 : 1;
  for (;;) {
    DWORD timeout = INFINITE;
    if (const std::optional<uint64_t> at = player_.deadline()) {
      const uint64_t now = clock_.milliseconds();
      timeout = *at > now ? static_cast<DWORD>(std::min<uint64_t>(*at - now, INFINITE - 1)) : 0;
    }
    // The multimedia devices opened here may post to windows of this thread (the sound
    // stack's own), so the thread keeps its messages moving while it waits.
    const DWORD woken = MsgWaitForMultipleObjects(count, handles, FALSE, timeout, QS_ALLINPUT);
    if (woken == WAIT_OBJECT_0) return;
    if ((woken == WAIT_OBJECT_0 + 1 && count == 2) || woken == WAIT_TIMEOUT) {
      player_.pump();
      continue;
    }
    if (woken == WAIT_OBJECT_0 + count) {
      MSG msg;
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
      continue;
    }
    return;  // a failed wait: let the caller look at its requests
  }
}

namespace {

DWORD WINAPI runBody(void* body) {
  std::unique_ptr<std::function<void()>> owned(static_cast<std::function<void()>*>(body));
  (*owned)();
  return 0;
}

}  // namespace

bool Win32ThreadLauncher::launch(std::function<void()> body) {
  auto owned = std::make_unique<std::function<void()>>(std::move(body));
  thread_.reset(CreateThread(nullptr, 0, runBody, owned.get(), 0, nullptr));
  if (!thread_) return false;
  owned.release();  // the thread's now
  return true;
}

bool Win32ThreadLauncher::waitForEnd(uint32_t timeoutMs) {
  return !thread_ || WaitForSingleObject(thread_.get(), timeoutMs) == WAIT_OBJECT_0;
}

}  // namespace merit::win32
