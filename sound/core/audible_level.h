// Where a sound starts: the first sample at this level or louder (about -40 dBFS); what
// comes before it is near-silence, and a knock starts with its strike.
#pragma once

namespace sound {

constexpr int kAudibleLevel = 328;

}  // namespace sound
