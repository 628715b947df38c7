#include "close_open_play.h"

#include <string>

namespace bench {

bool playMciSound(sound::SoundCommandSink& sink, std::u16string_view path, std::u16string_view alias,
                  int32_t wait) {
  // Each command is one text of its own, released once it has been sent.
  {
    std::u16string close = u"close ";
    close += alias;
    sink.sendSoundCommand(close);
  }
  sink.sendSoundCommand(sound::mciOpenCommand(path, alias));
  std::u16string play = u"play ";
  play += alias;
  if (wait == 1) play += u" wait";
  return sink.sendSoundCommand(play) == 0;
}

}  // namespace bench
