#include "sound_worker.h"

namespace merit::win32 {

SoundWorker::SoundWorker() {
  InitializeCriticalSection(&lock_);
  wake_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  if (wake_) thread_ = CreateThread(nullptr, 0, threadMain, this, 0, nullptr);
}

SoundWorker::~SoundWorker() {
  stop();
  if (wake_) CloseHandle(wake_);
  DeleteCriticalSection(&lock_);
}

void SoundWorker::play(std::u16string_view path) {
  if (!thread_) {
    sound_.play(system_, system_, path);  // no thread to be had: play here
    return;
  }
  EnterCriticalSection(&lock_);
  pending_ = std::u16string(path);
  LeaveCriticalSection(&lock_);
  SetEvent(wake_);
}

void SoundWorker::stop() {
  if (!thread_) return;
  EnterCriticalSection(&lock_);
  stopping_ = true;
  pending_.reset();
  LeaveCriticalSection(&lock_);
  SetEvent(wake_);
  // A stuck multimedia driver must not keep the program from ending.
  WaitForSingleObject(thread_, 3000);
  CloseHandle(thread_);
  thread_ = nullptr;
}

DWORD WINAPI SoundWorker::threadMain(void* self) {
  static_cast<SoundWorker*>(self)->serve();
  return 0;
}

void SoundWorker::serve() {
  for (;;) {
    // The multimedia devices opened here may post to windows of this thread (the sound
    // stack's own), so the thread keeps its messages moving while it waits.
    if (MsgWaitForMultipleObjects(1, &wake_, FALSE, INFINITE, QS_ALLINPUT) != WAIT_OBJECT_0) {
      MSG msg;
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
      continue;
    }
    EnterCriticalSection(&lock_);
    const bool stopping = stopping_;
    std::optional<std::u16string> path = std::move(pending_);
    pending_.reset();
    LeaveCriticalSection(&lock_);
    if (stopping) return;
    if (path) sound_.play(system_, system_, *path);
  }
}

}  // namespace merit::win32
