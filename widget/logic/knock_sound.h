// The knock's sound player. Opening an MP3 through the multimedia command interface costs
// tens of milliseconds (a second for the very first), restarting an open one about one,
// so the device opened by the first knock stays open and each knock restarts it from the
// beginning under the one alias. A device that could not be opened, or stopped playing,
// is opened again at the next knock, so a sound file that appears later is heard then.
#pragma once

#include <string>
#include <string_view>

#include "mci_sound_cue.h"

namespace merit {

class KnockSound {
 public:
  explicit KnockSound(std::u16string_view alias) : alias_(alias) {}

  // Returns true when the sound started; failures are silent for the caller.
  bool play(SoundCommandSink& sink, std::u16string_view path);

 private:
  std::u16string alias_;
  bool open_ = false;
};

}  // namespace merit
