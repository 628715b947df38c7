// The fallback player for a file no decoder of ours reads (an OGG under the sound's name,
// say): the system's multimedia command-string interface plays whatever it can. Opening a
// file through it costs tens of milliseconds (a second for the very first), restarting an
// open one about one, so each knock restarts the open device under the one alias. Each
// knock first looks at the file: when it is gone or has changed since it was opened, the
// device is closed, so a missing file is silence and a file put back (or replaced) is
// opened afresh. A device that could not be opened, or stopped playing, is opened again at
// the next knock. An open device keeps the system's stream and its timers running (hundreds
// of wake-ups a second under Wine) even when its sound has ended, so the owner asks
// closeIfEnded() now and then while it plays and the device is closed once it has ended.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "file_stamp.h"
#include "sound_command.h"

namespace merit {

class CommandStringSound {
 public:
  explicit CommandStringSound(std::u16string_view alias) : alias_(alias) {}

  // Returns true when the sound started; failures are silent for the caller.
  bool play(SoundCommandSink& sink, const FileProbe& files, std::u16string_view path);
  // Closes the device when its sound is no longer playing; true when it is closed (or was).
  bool closeIfEnded(SoundCommandSink& sink);
  bool isOpen() const { return opened_.has_value(); }
  // Closes the device when one is open.
  void stop(SoundCommandSink& sink) {
    if (opened_) close(sink);
  }

 private:
  void close(SoundCommandSink& sink);

  std::u16string alias_;
  std::optional<FileStamp> opened_;  // the file the open device plays
};

}  // namespace merit
