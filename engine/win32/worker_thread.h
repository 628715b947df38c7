// One piece of work on a thread of its own, waited for by whoever holds it.
#pragma once

#include <windows.h>

#include <functional>

#include "win32_handle.h"

namespace exui::win32 {

class WorkerThread {
 public:
  // Starts `work`, which must not throw (no exception may leave a thread). When no thread
  // can be had, the work is done here and now: it is done either way.
  explicit WorkerThread(std::function<void()> work);
  WorkerThread(const WorkerThread&) = delete;
  WorkerThread& operator=(const WorkerThread&) = delete;
  ~WorkerThread() { wait(); }

  // Returns once the work is done.
  void wait();

 private:
  static DWORD WINAPI run(void* self);

  std::function<void()> work_;
  winapi::UniqueKernelHandle thread_;
};

}  // namespace exui::win32
