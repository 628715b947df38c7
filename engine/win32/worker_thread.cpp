/*
 * Runs one callable on a Win32 thread, or inline in the constructor when CreateThread fails.
 */
#include "worker_thread.h"

namespace exui::win32 {

WorkerThread::WorkerThread(std::function<void()> work) : work_(std::move(work)) {
  thread_.reset(CreateThread(nullptr, 0, run, this, 0, nullptr));
  if (!thread_) work_();
}

void WorkerThread::wait() {
  if (thread_) WaitForSingleObject(thread_.get(), INFINITE);
  // With the handle gone, a second wait, such as the destructor's, returns at once.
  thread_.reset();
}

DWORD WINAPI WorkerThread::run(void* self) {
  static_cast<WorkerThread*>(self)->work_();
  return 0;
}

}  // namespace exui::win32
