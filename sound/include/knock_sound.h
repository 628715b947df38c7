// What the program asks of the sound, and all it asks: the knock's file read ahead, played
// from its start at each knock (cutting one that still plays), and ended with the program.
// None of the three blocks the caller or reports a failure: a knock whose sound fails is
// a silent knock.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

namespace sound {

class KnockSound {
 public:
  virtual ~KnockSound() = default;
  // Reads the file's start ahead of the first knock.
  virtual void load(std::u16string_view path) = 0;
  // One knock's sound.
  virtual void play(std::u16string_view path) = 0;
  // Ends the sound, waiting at most timeoutMs; true when it has ended. Nothing plays after.
  virtual bool stop(uint32_t timeoutMs) = 0;
};

// The platform's knock sound, on a thread of its own; silent where the platform gives it
// no thread or no sound.
std::unique_ptr<KnockSound> makeKnockSound();

}  // namespace sound
