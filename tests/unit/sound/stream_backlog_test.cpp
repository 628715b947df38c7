// What an output stream holds, carried over to the stream opened in its place: the last
// frames written (a ring as long as the stream's buffer), what was carried and not yet
// written kept behind them, carried over again by a second reopening; and the sound's
// samples in the forms a stream takes when the engine will not convert.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "stream_backlog.h"
#include "stream_samples.h"

namespace sound {
namespace {

// Stereo frames `from` .. `from + n`, frame i being (i, -i).
std::vector<int16_t> frames(int from, int n) {
  std::vector<int16_t> out;
  for (int i = from; i < from + n; ++i) {
    out.push_back(static_cast<int16_t>(i));
    out.push_back(static_cast<int16_t>(-i));
  }
  return out;
}

std::vector<int16_t> carried(const StreamBacklog& b) {
  return std::vector<int16_t>(b.carried(), b.carried() + b.carriedFrames() * 2);
}

void write(StreamBacklog& b, int from, int n) {
  const std::vector<int16_t> f = frames(from, n);
  b.wrote(f.data(), static_cast<size_t>(n));
}

TEST(StreamBacklog, CarriesOverTheLastFramesWrittenAsTheRingHoldsThem) {
  const struct {
    const char* name;
    std::vector<int> writes;  // frames per write, from frame 0 on
    size_t unheard;
    std::vector<int16_t> want;
  } cases[] = {
      {"within the ring", {3, 2}, 4, frames(1, 4)},
      {"the ring wrapped", {5, 4, 3}, 6, frames(6, 6)},
      {"a write longer than the ring", {20}, 8, frames(12, 8)},
      {"more unheard than written", {3}, 8, frames(0, 3)},
      {"all heard", {5}, 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StreamBacklog b;
    b.newStream(2, 8);
    int at = 0;
    for (const int n : c.writes) {
      write(b, at, n);
      at += n;
    }
    b.carryOver(c.unheard);
    EXPECT_EQ(carried(b), c.want);
  }
}

// A second reopening before the first's carried frames were all written: what the new
// stream had not played of them comes first, then the rest, in order.
TEST(StreamBacklog, ASecondReopeningCarriesOverWhatTheNewStreamHadNotPlayedAheadOfTheRest) {
  StreamBacklog b;
  b.newStream(2, 8);
  write(b, 0, 8);
  b.carryOver(6);  // frames 2..7
  b.newStream(2, 4);
  const std::vector<int16_t> some(b.carried(), b.carried() + 4 * 2);
  b.wrote(some.data(), 4);  // 2..5 written to the new stream
  b.wroteCarried(4);
  EXPECT_EQ(carried(b), frames(6, 2));
  b.carryOver(3);  // 3..5 not played there
  EXPECT_EQ(carried(b), frames(3, 5));
  b.newStream(2, 8);
  b.wroteCarried(5);
  EXPECT_EQ(b.carriedFrames(), 0u);
}

TEST(StreamBacklog, ACutDropsBothAndAnotherChannelCountDropsWhatWasCarried) {
  StreamBacklog b;
  b.newStream(2, 8);
  write(b, 0, 4);
  b.clear();
  b.carryOver(4);
  EXPECT_EQ(b.carriedFrames(), 0u);
  write(b, 0, 4);
  b.carryOver(4);
  b.newStream(1, 8);
  EXPECT_EQ(b.carriedFrames(), 0u);
}

TEST(StreamSamples, SixteenBitToTheStreamsTypeAndChannels) {
  const std::vector<int16_t> stereo{16384, -32768, 100, 200};
  const std::vector<int16_t> mono{-16384, 8};
  const struct {
    const char* name;
    const std::vector<int16_t>& in;
    uint16_t inChannels;
    StreamSamples to;
    std::vector<float> want;  // as floats, whatever the type
  } cases[] = {
      {"stereo to float stereo", stereo, 2, {2, true}, {0.5f, -1.0f, 100 / 32768.0f,
                                                         200 / 32768.0f}},
      {"stereo to float 5.1", stereo, 2, {6, true}, {0.5f, -1.0f, 0, 0, 0, 0,
                                                     100 / 32768.0f, 200 / 32768.0f, 0, 0, 0, 0}},
      {"mono to float stereo", mono, 1, {2, true}, {-0.5f, -0.5f, 8 / 32768.0f, 8 / 32768.0f}},
      {"stereo to 16-bit 4 channels", stereo, 2, {4, false}, {16384, -32768, 0, 0, 100, 200, 0,
                                                              0}},
      {"stereo to 16-bit mono", stereo, 2, {1, false}, {-8192, 150}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t n = c.in.size() / c.inChannels;
    std::vector<uint8_t> out(n * c.to.frameBytes(), 0xee);
    toStreamSamples(c.in.data(), n, c.inChannels, c.to, out.data());
    std::vector<float> got;
    for (size_t i = 0; i < n * c.to.channels; ++i) {
      if (c.to.isFloat) {
        float f;
        std::memcpy(&f, out.data() + 4 * i, 4);
        got.push_back(f);
      } else {
        int16_t s;
        std::memcpy(&s, out.data() + 2 * i, 2);
        got.push_back(s);
      }
    }
    EXPECT_EQ(got, c.want);
  }
}

}  // namespace
}  // namespace sound
