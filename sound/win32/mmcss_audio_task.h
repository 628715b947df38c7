// The calling thread registered with the multimedia class scheduler (MMCSS) as an "Audio"
// task for this object's life, so that its wake-ups for the device come on time on a busy
// machine. avrt.dll is loaded at run time; without it, or when the scheduler refuses, the
// thread goes on at its own priority. Made and ended on the same thread.
#pragma once

#include <windows.h>
#include <avrt.h>

#include "system_library.h"
#include "win32_handle.h"

namespace sound::win32 {

class MmcssAudioTask {
 public:
  MmcssAudioTask() : avrt_(winapi::loadSystemLibrary(L"avrt.dll")) {
    decltype(&AvSetMmThreadCharacteristicsW) join = nullptr;
    if (!winapi::bindFunction(avrt_.get(), "AvSetMmThreadCharacteristicsW", join) ||
        !winapi::bindFunction(avrt_.get(), "AvRevertMmThreadCharacteristics", leave_)) {
      return;
    }
    DWORD index = 0;
    task_ = join(L"Audio", &index);
  }
  MmcssAudioTask(const MmcssAudioTask&) = delete;
  MmcssAudioTask& operator=(const MmcssAudioTask&) = delete;
  ~MmcssAudioTask() {
    if (task_) leave_(task_);
  }
  bool joined() const { return task_ != nullptr; }

 private:
  winapi::UniqueModule avrt_;
  decltype(&AvRevertMmThreadCharacteristics) leave_ = nullptr;
  HANDLE task_ = nullptr;
};

}  // namespace sound::win32
