#include "command_string_sound.h"

namespace merit {

void CommandStringSound::close(SoundCommandSink& sink) {
  sink.sendSoundCommand(u"close " + alias_);
  opened_.reset();
}

bool CommandStringSound::play(SoundCommandSink& sink, const FileProbe& files,
                              std::u16string_view path) {
  const std::optional<FileStamp> stamp = files.fileStamp(path);
  if (opened_ && opened_ != stamp) close(sink);
  if (!stamp) return false;  // no file: silence, and nothing to ask the device
  if (!opened_) {
    if (sink.sendSoundCommand(mciOpenCommand(path, alias_)) != 0) {
      // A failed opening may leave a half-made device under the alias: let it go.
      sink.sendSoundCommand(u"close " + alias_);
      return false;
    }
    opened_ = stamp;
  }
  if (sink.sendSoundCommand(u"play " + alias_ + u" from 0") == 0) return true;
  close(sink);  // the open device cannot play: start over at the next knock
  return false;
}

bool CommandStringSound::closeIfEnded(SoundCommandSink& sink) {
  if (!opened_) return true;
  std::u16string mode;
  if (sink.sendSoundCommand(u"status " + alias_ + u" mode", &mode) == 0 && mode == u"playing") {
    return false;
  }
  close(sink);
  return true;
}

}  // namespace merit
