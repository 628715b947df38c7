// The sound played the slow way, for the benchmark's comparison: close the alias, open the
// file under it again, play it; every knock pays the opening.
#pragma once

#include <cstdint>
#include <string_view>

#include "sound_command.h"

namespace bench {

// A wait flag of 1 makes the play wait for the sound's end; any other value does not.
// Returns true when the play command returned 0; the other results are ignored.
bool playMciSound(sound::SoundCommandSink& sink, std::u16string_view path, std::u16string_view alias,
                  int32_t wait);

}  // namespace bench
