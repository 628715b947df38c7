// The fallback player for a file no decoder of ours reads (an OGG under the sound's name,
// say): the system's multimedia command-string interface plays whatever it can. Opening a
// file through it costs tens of milliseconds (a second for the very first), restarting an
// open one about one, so each knock restarts the open device under the one alias. The
// file is its owner's to follow: the owner stops this player when the file goes or
// changes. A device that could not be opened, or stopped playing, is opened again at the
// next knock. An open device keeps the system's stream and its timers running (hundreds
// of wake-ups a second under Wine) even when its sound has ended, so the owner asks
// closeIfEnded() now and then while it plays and the device is closed once its sound has
// been heard out: the interface reports the sound stopped once its player has handed the
// last samples to its output device, whose buffer then still holds them, so it is closed
// kOutputDelayMs after that. (Under Wine 8 the system's player itself drops the last ~0.2 s
// of a FLAC or OGG, however long it is left open: a bare program shows the same.)
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "sound_command.h"

namespace sound {

class CommandStringPlayer {
 public:
  // How often the interface is asked whether the sound has ended.
  static constexpr uint64_t kPollMs = 250;
  // How long the system's output device plays on after the sound is reported stopped.
  static constexpr uint64_t kOutputDelayMs = 500;

  explicit CommandStringPlayer(std::u16string_view alias) : alias_(alias) {}

  // Returns true when the sound started; failures are silent for the caller.
  bool play(SoundCommandSink& sink, std::u16string_view path);
  // At `now`: closes the device once its sound has been heard out. Returns when to ask
  // again; nothing once it is closed (or was).
  std::optional<uint64_t> closeIfEnded(SoundCommandSink& sink, uint64_t now);
  bool isOpen() const { return open_; }
  // Closes the device when one is open.
  void stop(SoundCommandSink& sink) {
    if (open_) close(sink);
  }

 private:
  void close(SoundCommandSink& sink);

  std::u16string alias_;
  bool open_ = false;
  std::optional<uint64_t> stoppedAt_;  // when the sound was first reported stopped
};

}  // namespace sound
