// The knock's sound through the multimedia command-string interface: close the alias,
// open the file under it, play it. Reusing one alias makes each knock restart the sound.
#pragma once

#include <cstdint>
#include <string_view>

namespace merit {

class SoundCommandSink {
 public:
  // Sends one command text; returns the interface's error code (0 on success).
  virtual uint32_t sendSoundCommand(std::u16string_view command) = 0;

 protected:
  ~SoundCommandSink() = default;
};

// A wait flag of 1 makes the play wait for the sound's end; any other value does not.
// Returns true when the play command returned 0; the other results are ignored.
bool playMciSound(SoundCommandSink& sink, std::u16string_view path, std::u16string_view alias,
                  int32_t wait);

}  // namespace merit
