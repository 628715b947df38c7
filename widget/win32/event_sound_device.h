// An output device that signals an event when it needs the sound thread (a buffer done,
// room for more samples): the thread waits on event() and then calls serviceEvent().
#pragma once

#include <windows.h>

#include "knock_player.h"

namespace merit::win32 {

class EventSoundDevice : public SoundDevice {
 public:
  enum class WhenSilent { Close, KeepOpen };
  virtual ~EventSoundDevice() = default;
  virtual HANDLE event() const = 0;
  virtual void serviceEvent() = 0;
};

}  // namespace merit::win32
