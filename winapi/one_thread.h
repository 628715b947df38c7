// For a type that must be used on one thread only (a COM apartment, an MMCSS task, a device
// whose objects live in that thread's apartment): in debug builds check() stops the program
// when it runs on another thread than the one that checked first. Nothing in release builds.
#pragma once

#include <windows.h>

#include <cstdlib>

namespace winapi {

class OneThread {
 public:
  void check() {
#ifndef NDEBUG
    const DWORD me = GetCurrentThreadId();
    if (owner_ == 0) owner_ = me;
    if (owner_ != me) {
      OutputDebugStringW(L"used on a thread that is not its own\n");
      std::abort();
    }
#endif
  }

 private:
#ifndef NDEBUG
  DWORD owner_ = 0;
#endif
};

}  // namespace winapi
