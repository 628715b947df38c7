/*
 * Turns a path into a stamp and a stream that share one file handle.
 */
#include "system_decoder.h"

#include "sound_file.h"
#include "sound_file_streams.h"

namespace sound::win32 {
OpenedSound SystemDecoder::open(std::u16string_view path) {
  auto file = SoundFile::open(path);
  if (!file) return {};
  // The stamp is copied before the move below empties file.
  OpenedSound opened{file->stamp(), nullptr};
  opened.stream = sound::openSoundStream(std::move(file), codecs_);
  return opened;
}

}  // namespace sound::win32
