#include "command_string_player.h"

namespace sound {

void CommandStringPlayer::close(SoundCommandSink& sink) {
  sink.sendSoundCommand(u"close " + alias_);
  open_ = false;
  stoppedAt_.reset();
}

bool CommandStringPlayer::play(SoundCommandSink& sink, std::u16string_view path) {
  if (!open_) {
    if (sink.sendSoundCommand(mciOpenCommand(path, alias_)) != 0) {
      // A failed opening may leave a half-made device under the alias: let it go.
      sink.sendSoundCommand(u"close " + alias_);
      return false;
    }
    open_ = true;
  }
  stoppedAt_.reset();
  if (sink.sendSoundCommand(u"play " + alias_ + u" from 0") == 0) return true;
  close(sink);  // the open device cannot play: start over at the next knock
  return false;
}

std::optional<uint64_t> CommandStringPlayer::closeIfEnded(SoundCommandSink& sink, uint64_t now) {
  if (!open_) return std::nullopt;
  if (!stoppedAt_) {
    std::u16string mode;
    if (sink.sendSoundCommand(u"status " + alias_ + u" mode", &mode) == 0 && mode == u"playing") {
      return now + kPollMs;
    }
    stoppedAt_ = now;  // its device still plays what it holds
  }
  if (now < *stoppedAt_ + kOutputDelayMs) return *stoppedAt_ + kOutputDelayMs;
  close(sink);
  return std::nullopt;
}

}  // namespace sound
