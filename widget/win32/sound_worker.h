// Plays the knock's sound on a thread of its own. Opening the sound takes from tens of
// milliseconds to a second, restarting it about one: on the window's thread that would
// hold up every knock's drawing and the user's next click. A knock only hands the path
// over and returns. Requests that pile up while the thread is busy collapse into the
// latest, which is what the user hears anyway: each knock restarts the sound.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "knock_sound.h"
#include "system_sound.h"

namespace merit::win32 {

class SoundWorker {
 public:
  SoundWorker();
  SoundWorker(const SoundWorker&) = delete;
  SoundWorker& operator=(const SoundWorker&) = delete;
  // Lets a sound command under way finish (waiting a few seconds at most).
  ~SoundWorker();

  void play(std::u16string_view path);
  // Ends the thread, as the destructor does; nothing plays afterwards.
  void stop();

 private:
  static DWORD WINAPI threadMain(void* self);
  void serve();

  CRITICAL_SECTION lock_;
  HANDLE wake_ = nullptr;    // auto-reset: a request or the stop is waiting
  HANDLE thread_ = nullptr;
  std::optional<std::u16string> pending_;  // guarded by lock_
  bool stopping_ = false;                  // guarded by lock_
  SystemSound system_;                     // used on the worker thread only
  KnockSound sound_{u"木鱼"};              // the one alias every knock restarts
};

}  // namespace merit::win32
