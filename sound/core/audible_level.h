// Where a sound starts: the first sample at this level or louder (-60 dBFS, |s| >= 33 at
// 16 bits); what comes before it is silence as heard, and everything from it plays (a bell
// that swells in keeps its swell).
#pragma once

namespace sound {

constexpr int kAudibleLevel = 33;

}  // namespace sound
