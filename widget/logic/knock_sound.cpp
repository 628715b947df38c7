#include "knock_sound.h"

namespace merit {

bool KnockSound::play(SoundCommandSink& sink, std::u16string_view path) {
  if (!open_) {
    std::u16string open = u"open \"";  // the quotes let the path hold spaces
    open += path;
    open += u"\" alias ";
    open += alias_;
    open_ = sink.sendSoundCommand(open) == 0;
    if (!open_) return false;
  }
  const std::u16string play = u"play " + alias_ + u" from 0";
  if (sink.sendSoundCommand(play) == 0) return true;
  // The open device cannot play (its file is unreadable): release it and start over.
  sink.sendSoundCommand(u"close " + alias_);
  open_ = false;
  return false;
}

}  // namespace merit
