// The knock's sound player. Opening an MP3 through the multimedia command interface costs
// tens of milliseconds (a second for the very first), restarting an open one about one,
// so the device opened by a knock stays open and each knock restarts it from the
// beginning under the one alias. Each knock first looks at the file: when it is gone or
// has changed since it was opened, the device is closed, so a missing file is silence and
// a file put back (or replaced) is opened afresh. A device that could not be opened, or
// stopped playing, is opened again at the next knock.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "file_stamp.h"
#include "sound_command.h"

namespace merit {

class KnockSound {
 public:
  explicit KnockSound(std::u16string_view alias) : alias_(alias) {}

  // Returns true when the sound started; failures are silent for the caller.
  bool play(SoundCommandSink& sink, const FileProbe& files, std::u16string_view path);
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
