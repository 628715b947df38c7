// What the sound thread needs of Windows' threads: a thread made with CreateThread, and a
// slim reader/writer lock, whose waiters sleep in the kernel rather than spin.
#pragma once

#include <windows.h>

#include <functional>

#include "sound_thread.h"
#include "win32_handle.h"

namespace sound::win32 {

// Each owns the body it runs.
class Win32ThreadLauncher final : public ThreadLauncher {
 public:
  Win32ThreadLauncher() = default;
  Win32ThreadLauncher(const Win32ThreadLauncher&) = delete;
  Win32ThreadLauncher& operator=(const Win32ThreadLauncher&) = delete;
  bool launch(std::function<void()> body) override;
  bool waitForEnd(uint32_t timeoutMs) override;

 private:
  winapi::UniqueKernelHandle thread_;
};

class SrwRequestLock final : public RequestLock {
 public:
  void lock() override { AcquireSRWLockExclusive(&lock_); }
  void unlock() override { ReleaseSRWLockExclusive(&lock_); }

 private:
  SRWLOCK lock_ = SRWLOCK_INIT;
};

}  // namespace sound::win32
