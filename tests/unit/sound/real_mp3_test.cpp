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
  for (size_t n; (n = s.read(buffer.data(), piece)) || s.more();) {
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

int peak(const Samples& s, size_t from = 0) {
  int largest = 0;
  for (size_t i = from; i < s.size(); ++i) largest = std::max(largest, std::abs(int{s[i]}));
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

// Random bytes over `length` bytes at `at`, as a damaged stretch holds.
Bytes damaged(Bytes file, size_t at, size_t length, uint32_t seed) {
  for (size_t i = at; i < at + length && i < file.size(); ++i) {
    seed = seed * 1103515245u + 12345u;
    file[i] = static_cast<uint8_t>(seed >> 16);
  }
  return file;
}

TEST(RealMp3, PlayingResumesAfterDamageWithoutACrackAndThenSampleForSample) {
  const struct {
    const char* name;
    const char* encoding;
    bool falseHeader;  // the damage ends in a frame header whose frame reaches the next real one
    // Seconds from the damage until the frames decode from their own main data again (the
    // reservoir's reach: 7 frames at 32 kbit/s, 39 at 8 kbit/s 22.05 kHz stereo).
    double recovered;
    bool again = false;  // more damage two frames after the new sync, while it recovers
  } cases[] = {
      {"128 kbit/s, random bytes", "cbr128-44k-stereo", false, 0.15},
      {"32 kbit/s, random bytes", "cbr32-44k-stereo", false, 0.3},
      {"VBR, random bytes", "vbr-v9-44k-stereo", false, 0.3},
      {"128 kbit/s, a false header", "cbr128-44k-stereo", true, 0.15},
      {"8 kbit/s 22.05 kHz, a false header", "cbr8-22k-stereo", true, 1.2},
      {"128 kbit/s, damage again two frames after the new sync", "cbr128-44k-stereo", false, 0.2,
       true},
  };
  for (const auto& c : cases) {
    const Bytes clean = encoding(c.encoding);
    const auto cleanStream = open(clean);
    ASSERT_TRUE(cleanStream) << c.name;
    const PcmFormat format = cleanStream->format();
    const Samples heard = readAll(*cleanStream);
    const size_t at = clean.size() / 2, length = std::min<size_t>(1500, clean.size() / 8);
    Bytes file = damaged(clean, at, length, 2024);
    // The first real frame after the damage.
    const auto first = findMpegStream(std::span(clean).subspan(0, 4096));
    ASSERT_TRUE(first) << c.name;
    const uint32_t freeBytes = first->header.freeFormat ? first->header.frameBytes : 0;
    size_t next = at + length;
    while (!(clean[next] == first->headerBytes[0] && clean[next + 1] == first->headerBytes[1] &&
             parseMpegFrameHeader(std::span(clean).subspan(next), freeBytes))) {
      ++next;
    }
    const auto header = parseMpegFrameHeader(std::span(clean).subspan(next), freeBytes);
    ASSERT_TRUE(header) << c.name;
    if (c.falseHeader) {
      // Its header copied to one frame before it: the damage's last frame looks whole and
      // followed by another.
      const size_t falseAt = next - header->frameBytes;
      ASSERT_GT(falseAt, at) << c.name;
      std::copy(clean.begin() + static_cast<ptrdiff_t>(next),
                clean.begin() + static_cast<ptrdiff_t>(next + 4),
                file.begin() + static_cast<ptrdiff_t>(falseAt));
    }
    if (c.again) {  // the header two frames after it, and what follows
      const size_t second = next + header->frameBytes;
      const auto secondHeader = parseMpegFrameHeader(std::span(clean).subspan(second), freeBytes);
      ASSERT_TRUE(secondHeader) << c.name;
      file = damaged(file, second + secondHeader->frameBytes, 300, 99);
    }
    const auto stream = open(file);
    ASSERT_TRUE(stream) << c.name;
    const Samples out = readAll(*stream);
    ASSERT_LT(out.size(), heard.size()) << c.name << ": the damaged frames are skipped";
    const int level = peak(heard);
    EXPECT_LE(peak(out), level * 11 / 10) << c.name << ": no crack above the sound's own level "
                                          << level;
    // Up to the damage, and from a few frames after it on, the file's samples as a straight
    // decode of the whole file gives them.
    size_t before = 0, same = 0;
    while (before < out.size() && std::abs(int{out[before]} - int{heard[before]}) <= kRounding) {
      ++before;
    }
    while (same < out.size() && std::abs(int{out[out.size() - 1 - same]} -
                                         int{heard[heard.size() - 1 - same]}) <= kRounding) {
      ++same;
    }
    const double seconds = double(out.size() - same - std::min(before, out.size() - same)) /
                           format.channels / format.sampleRate;
    EXPECT_LT(seconds, c.recovered) << c.name << ": not as the file has it for " << seconds
                             << " s from the damage on";
  }
}

}  // namespace
}  // namespace sound
