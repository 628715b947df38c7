// The multimedia command-string interface as the sound players see it: one command text at
// a time, and the one way the program spells the command that opens a sound file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace sound {

class SoundCommandSink {
 public:
  // Sends one command text; returns the interface's error code (0 on success). The
  // command's answer (a status, say) goes to reply when one is given.
  virtual uint32_t sendSoundCommand(std::u16string_view command,
                                    std::u16string* reply = nullptr) = 0;

 protected:
  ~SoundCommandSink() = default;
};

// "open "<path>" alias <alias>": the quotes let the path hold spaces.
std::u16string mciOpenCommand(std::u16string_view path, std::u16string_view alias);

}  // namespace sound
