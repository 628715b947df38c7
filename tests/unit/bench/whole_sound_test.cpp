// The benchmark's whole-sound form of the knock: trimmed to its first audible sample.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "whole_sound.h"

namespace bench {
namespace {

// The rows fix the threshold: -32 is still dropped as quiet, while 33 and -40 are audible. The
// skip comes first and ignores loudness, so 9000 goes with the delay. In stereo the cut falls
// between frames: the silent left sample beside 900 stays, or the channels would swap.
TEST(StartAtFirstAudibleSample, DropsTheDelayAndLeadingNearSilence) {
  const struct {
    const char* name;
    uint16_t channels;
    std::vector<int16_t> samples;
    size_t skip;
    std::vector<int16_t> expected;
  } cases[] = {
      {"starts loud", 1, {1000, 5, 0}, 0, {1000, 5, 0}},
      {"quiet lead-in", 1, {0, 3, -32, 33, 0}, 0, {33, 0}},
      {"negative strike", 1, {10, -40, 2}, 0, {-40, 2}},
      {"delay dropped first", 1, {9000, 0, 0, 500, 1}, 2, {500, 1}},
      {"stereo keeps whole frames", 2, {0, 0, 0, 900, 7, 7}, 0, {0, 900, 7, 7}},
      {"nothing audible: only the delay goes", 1, {1, 2, 3, 4}, 1, {2, 3, 4}},
      {"delay longer than the sound", 2, {500, 500}, 5, {}},
  };
  for (const auto& c : cases) {
    PcmSound sound{44100, c.channels, c.samples};
    startAtFirstAudibleSample(sound, c.skip);
    EXPECT_EQ(sound.samples, c.expected) << c.name;
  }
}

}  // namespace
}  // namespace bench
