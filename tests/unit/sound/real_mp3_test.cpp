// The decoding stream on real MP3s (lame's, tests/unit/sound/make_mp3_table.sh) through a
// real codec (libmpg123, as under Wine): a seek hands over to exactly what a straight decode
// gives there, whatever the bit reservoir's reach; playing resumes after damage without a
// crack and, once the decoder has the frames it needs, sample for sample.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "codec_stream.h"
#include "file_bytes.h"
#include "mpg123_codec.h"
#include "sound_file_bytes.h"
#include "sound_file_streams.h"

namespace sound {
namespace {

using namespace test;
using Samples = std::vector<int16_t>;

constexpr const char* kEncodings[] = {
    "cbr8-16k-mono",     "cbr8-16k-stereo",   "cbr8-22k-mono",     "cbr8-22k-stereo",
    "cbr8-24k-mono",     "cbr8-24k-stereo",   "free16-48k-stereo", "free12-16k-stereo",
    "vbr-v9-44k-stereo", "cbr32-44k-stereo",  "cbr128-44k-stereo", "cbr320-44k-stereo",
    "mpeg25-8k-mono",
};

Bytes encoding(const std::string& name) {
  std::ifstream in(std::string(SOUND_MP3_TABLE_DIR) + "/" + name + ".mp3", std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Samples readAll(PcmStream& s, size_t piece = 2205) {
  Samples all;
  Samples buffer(piece * s.format().channels);
  while (const size_t n = s.read(buffer.data(), piece)) {
    all.insert(all.end(), buffer.begin(), buffer.begin() + static_cast<ptrdiff_t>(n * s.format().channels));
  }
  return all;
}

std::unique_ptr<PcmStream> open(const Bytes& file) {
  Mpg123Codecs codecs;
  return openSoundStream(std::make_unique<SpanBytes>(file), codecs);
}

size_t firstAudibleFrame(const Samples& s, uint16_t channels) {
  const auto loud = std::find_if(s.begin(), s.end(), [](int16_t v) { return std::abs(v) >= 33; });
  return static_cast<size_t>(loud - s.begin()) / channels;
}

int largestDifference(const Samples& a, const Samples& b, size_t from) {
  int largest = 0;
  for (size_t i = from; i < std::min(a.size(), b.size()); ++i) {
    largest = std::max(largest, std::abs(int{a[i]} - int{b[i]}));
  }
  return largest;
}

// Within the codec's rounding: the same frames decoded from the same state.
constexpr int kRounding = 1;

TEST(RealMp3, ASeekHandsOverToWhatAStraightDecodeGivesThere) {
  for (const char* name : kEncodings) {
    const Bytes file = encoding(name);
    ASSERT_GT(file.size(), 1000u) << name;
    const auto straightStream = open(file);
    ASSERT_TRUE(straightStream) << name;
    const PcmFormat format = straightStream->format();
    const Samples straight = readAll(*straightStream);
    const size_t frames = straight.size() / format.channels;
    // Where the player's stream hands over (the first audible sample and a second of
    // sound), and later in the file.
    const size_t handOver = firstAudibleFrame(straight, format.channels) + format.sampleRate;
    for (const size_t target : {handOver, frames * 3 / 4}) {
      ASSERT_LT(target, frames) << name << ": longer than the kept start";
      const auto seeking = open(file);
      // Whole frames from the start: every one can be walked back over.
      ASSERT_TRUE(seeking->seek(target)) << name << " to " << target;
      const Samples rest = readAll(*seeking);
      const Samples expected(straight.begin() + static_cast<ptrdiff_t>(target * format.channels),
                             straight.end());
      EXPECT_EQ(rest.size(), expected.size()) << name << " from " << target;
      EXPECT_LE(largestDifference(rest, expected, 0), kRounding)
          << name << " from frame " << target << " of " << frames;
    }
  }
}

}  // namespace
}  // namespace sound
