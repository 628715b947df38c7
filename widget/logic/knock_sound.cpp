#include "knock_sound.h"

namespace merit {

void KnockSound::close(SoundCommandSink& sink) {
  sink.sendSoundCommand(u"close " + alias_);
  opened_.reset();
}

bool KnockSound::play(SoundCommandSink& sink, const FileProbe& files, std::u16string_view path) {
  const std::optional<FileStamp> stamp = files.fileStamp(path);
  if (opened_ && opened_ != stamp) close(sink);
  if (!stamp) return false;  // no file: silence, and nothing to ask the device
  if (!opened_) {
    if (sink.sendSoundCommand(mciOpenCommand(path, alias_)) != 0) return false;
    opened_ = stamp;
  }
  if (sink.sendSoundCommand(u"play " + alias_ + u" from 0") == 0) return true;
  close(sink);  // the open device cannot play: start over at the next knock
  return false;
}

}  // namespace merit
