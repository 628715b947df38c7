#include "win32_threads.h"

#include <memory>

namespace sound::win32 {
namespace {

DWORD WINAPI runBody(void* body) {
  std::unique_ptr<std::function<void()>> owned(static_cast<std::function<void()>*>(body));
  // Nothing may unwind out of the thread's first frame: that would end the process.
  try {
    (*owned)();
  } catch (...) {
  }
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

}  // namespace sound::win32
