// The calling thread registered with the multimedia class scheduler (MMCSS) as an "Audio"
// task between join() and leave() (or this object's end), so that its wake-ups for the
// device come on time on a busy machine while a stream plays, and it is an ordinary thread
// at rest. avrt.dll is loaded at the first join and kept; without it, or when the scheduler
// refuses, the thread goes on at its own priority. Used on one thread only.
#pragma once

#include <windows.h>
#include <avrt.h>

#include "one_thread.h"
#include "system_library.h"
#include "win32_handle.h"

namespace sound::win32 {

class MmcssAudioTask {
 public:
  MmcssAudioTask() = default;
  MmcssAudioTask(const MmcssAudioTask&) = delete;
  MmcssAudioTask& operator=(const MmcssAudioTask&) = delete;
  ~MmcssAudioTask() { leave(); }

  void join() {
    thread_.check();
    if (task_) return;
    if (!loaded_) {
      loaded_ = true;
      avrt_ = winapi::loadSystemLibrary(L"avrt.dll");
      if (!winapi::bindFunction(avrt_.get(), "AvSetMmThreadCharacteristicsW", join_) ||
          !winapi::bindFunction(avrt_.get(), "AvRevertMmThreadCharacteristics", leave_)) {
        join_ = nullptr;
      }
    }
    DWORD index = 0;
    if (join_) task_ = join_(L"Audio", &index);
  }
  void leave() {
    thread_.check();
    if (task_) leave_(task_);
    task_ = nullptr;
  }
  bool joined() const { return task_ != nullptr; }

 private:
  winapi::OneThread thread_;
  winapi::UniqueModule avrt_;
  bool loaded_ = false;
  decltype(&AvSetMmThreadCharacteristicsW) join_ = nullptr;
  decltype(&AvRevertMmThreadCharacteristics) leave_ = nullptr;
  HANDLE task_ = nullptr;
};

}  // namespace sound::win32
