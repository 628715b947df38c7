#include "command_string_player.h"

namespace sound {

void CommandStringPlayer::close(SoundCommandSink& sink) {
  sink.sendSoundCommand(u"close " + alias_);
  open_ = false;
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
  if (sink.sendSoundCommand(u"play " + alias_ + u" from 0") == 0) return true;
  close(sink);  // the open device cannot play: start over at the next knock
  return false;
}

bool CommandStringPlayer::closeIfEnded(SoundCommandSink& sink) {
  if (!open_) return true;
  std::u16string mode;
  if (sink.sendSoundCommand(u"status " + alias_ + u" mode", &mode) == 0 && mode == u"playing") {
    return false;
  }
  close(sink);
  return true;
}

}  // namespace sound
