// The multimedia command-string interface and the file look-up that the knock's sound
// player needs, as the system provides them.
#pragma once

#include "file_stamp.h"
#include "sound_container.h"
#include "sound_command.h"

namespace sound::win32 {

class SystemSound final : public SoundCommandSink, public FileProbe, public FileHeads {
 public:
  uint32_t sendSoundCommand(std::u16string_view command,
                            std::u16string* reply = nullptr) override;
  std::optional<FileStamp> fileStamp(std::u16string_view path) const override;
  std::vector<uint8_t> fileHead(std::u16string_view path, size_t bytes) const override;
};

}  // namespace sound::win32
