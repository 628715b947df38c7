// The decoder loop (feeding a codec in pieces, draining what it holds back, cutting delay
// and padding, mixing down), the sample conversions, and the plan a file is decoded by:
// which bytes of an MP3 or WAVE file reach the codec.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <deque>
#include <numeric>
#include <string>
#include <vector>

#include "codec_stream.h"
#include "file_bytes.h"
#include "mpeg_audio_frame.h"
#include "pcm_conversion.h"
#include "sound_file_bytes.h"
#include "sound_file_streams.h"
#include "wave_file.h"

namespace sound {
namespace {

using namespace test;
using Samples = std::vector<int16_t>;

// Each input byte decodes to one sample of its value. Like the system's codecs it keeps
// output back: `hold` samples stay inside until the input has ended, and then come `drip`
// at a time, one drip per call. takesAll: it takes all input at once and keeps what does
// not fit the output (Wine's MP3 codec); otherwise it takes only what it can give (Windows').
class HoldingCodec final : public Codec {
 public:
  // The `fed` pointer is borrowed and may be null. When set, its vector must outlive the codec,
  // since each convert() appends to it the bytes it took, in order.
  HoldingCodec(size_t hold, size_t drip, bool takesAll, Bytes* fed = nullptr)
      : hold_(hold), drip_(drip), takesAll_(takesAll), fed_(fed) {}
  std::optional<Step> convert(std::span<const uint8_t> input, bool last,
                              std::span<int16_t> output) override {
    ++calls;
    // Samples already held claim output space first, so in the Windows manner a codec holding as
    // much as the output can carry takes nothing in that call. The caller must go on with the same
    // input after a step that took zero bytes.
    const size_t room = output.size() > held_.size() ? output.size() - held_.size() : 0;
    const size_t take = takesAll_ ? input.size() : std::min(input.size(), room);
    for (size_t i = 0; i < take; ++i) held_.push_back(input[i]);
    if (fed_) fed_->insert(fed_->end(), input.begin(), input.begin() + static_cast<ptrdiff_t>(take));
    // Normally all beyond `hold_` is given. With hold 1152 and 1500 samples inside, 348 come out
    // and 1152 stay.
    size_t give = held_.size() > hold_ ? held_.size() - hold_ : 0;
    // The drip starts once the excess is gone, so the first call with `last` may still give a
    // large piece. After that each call gives up to `drip_` samples until the deque is empty, and
    // then zero.
    if (last && give == 0) give = std::min(held_.size(), drip_);
    give = std::min(give, output.size());
    for (size_t i = 0; i < give; ++i) {
      output[i] = held_.front();
      held_.pop_front();
    }
    // The step reports input bytes taken, then samples given. Either may be zero without meaning
    // failure, which is an empty optional.
    return Step{take, give};
  }
  // The new codec starts with nothing held but writes to the same `fed_` vector, so bytes fed
  // after a seek land in the same record as those before it.
  std::unique_ptr<Codec> fresh() const override {
    return std::make_unique<HoldingCodec>(hold_, drip_, takesAll_, fed_);
  }
  int calls = 0;

 private:
  size_t hold_, drip_;
  bool takesAll_;
  Bytes* fed_;
  std::deque<int16_t> held_;
};

// A file that counts how far it was read, and how much.
class CountingBytes final : public FileBytes {
 public:
  explicit CountingBytes(Bytes bytes) : bytes_(std::move(bytes)) {}
  uint64_t size() const override { return bytes_.size(); }
  size_t readAt(uint64_t offset, std::span<uint8_t> out) override {
    // The read is clamped by SpanBytes, and the counters use the bytes actually copied rather than
    // the length asked for.
    const size_t n = SpanBytes(bytes_).readAt(offset, out);
    *farthest = std::max<uint64_t>(*farthest, offset + n);
    *total += n;
    return n;
  }
  // Both counters are shared so that a test can keep a copy and go on reading them after the file
  // itself has been moved into a stream.
  std::shared_ptr<uint64_t> farthest = std::make_shared<uint64_t>(0);
  std::shared_ptr<uint64_t> total = std::make_shared<uint64_t>(0);

 private:
  Bytes bytes_;
};

// The values step by 7 modulo 256 (1, 8, 15, and so on), and as 7 is odd all 256 values pass
// before the run repeats. A dropped, doubled or swapped byte therefore shows in a comparison.
Bytes counting(size_t n) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i * 7 + 1);
  return b;
}

// Widens each byte to a sample of 0 to 255, which is what HoldingCodec makes of the same bytes.
Samples samplesOf(const Bytes& b) { return Samples(b.begin(), b.end()); }

// Reads to the end in requests of `piece` frames. Both the request and the result of read() count
// frames, so the buffer and the copied range are scaled by the channel count.
Samples readAll(PcmStream& s, size_t piece) {
  Samples all;
  std::vector<int16_t> buffer(piece * s.format().channels);
  for (;;) {
    const size_t n = s.read(buffer.data(), piece);
    EXPECT_LE(n, piece);
    // Zero frames alone is no end: a stream may come back empty while it is still working through
    // its input. The loop stops when more() is false as well.
    if (n == 0 && !s.more()) break;
    all.insert(all.end(), buffer.begin(), buffer.begin() + static_cast<ptrdiff_t>(n * s.format().channels));
  }
  return all;
}

// Runs one file through codecs that differ in how they hold output back. With 5000 samples held
// and a drip of 3, the drain alone takes 1667 calls, and a loop that stopped at the first small or
// empty result would lose the tail.
TEST(CodecStream, EverySampleComesOutAfterTheCodecIsDrained) {
  const Bytes file = counting(100000);
  const struct {
    const char* name;
    size_t hold, drip;
    bool takesAll;
    size_t piece;
  } cases[] = {
      {"Wine: takes all, holds a frame, gives it after the end", 1152, 1152, true, 4410},
      {"Wine: the tail in small drips", 5000, 3, true, 4410},
      {"Windows: takes what fits, one frame late", 1152, 1152, false, 4410},
      {"holds more than the output room", 3 * CodecStream::kOutputRoom, 777, true, 1000},
      {"read a frame at a time", 1152, 100, true, 1},
      {"holds nothing", 0, 1, false, 65536},
  };
  for (const auto& c : cases) {
    // The plan covers the file from byte 0 to its end, with no flush bytes, blocks of one byte,
    // nothing skipped or trimmed and no length given, so output must equal input.
    CodecPlan plan{44100, 1, 0, 0, file.size(), {}, 1, 0, 0, {}, false, {}};
    CodecStream stream(std::make_unique<SpanBytes>(file),
                          std::make_unique<HoldingCodec>(c.hold, c.drip, c.takesAll), plan);
    EXPECT_EQ(stream.format(), (PcmFormat{44100, 1})) << c.name;
    const Samples out = readAll(stream, c.piece);
    EXPECT_EQ(out.size(), file.size()) << c.name;
    EXPECT_TRUE(out == samplesOf(file)) << c.name;
    int16_t again[4];
    EXPECT_EQ(stream.read(again, 4), 0u) << c.name << ": ended stays ended";
  }
}

// Skip and trim count decoded samples, and the trim is measured from the very end, flush included.
// A trim of 240 thus removes the 40 flush samples and 200 of the audio, leaving 2800 of 3040. A
// given length counts from after the skip and is capped by what was decoded.
TEST(CodecStream, CutsTheDelayAndThePaddingAndFeedsWhatComesAfter) {
  // The audio lies at bytes 7 to 3007, the range the plan names below. Any 0xEE run reaching the
  // codec would break the comparison of fed bytes.
  const Bytes file = Bytes(7, 0xEE) + counting(3000) + Bytes(5, 0xEE);  // tags around the audio
  const Bytes flush(40, 9);
  const struct {
    const char* name;
    uint64_t skip, trim;
    std::optional<uint64_t> frames;
    size_t first, count;  // of the fed samples (audio, then the flush)
  } cases[] = {
      {"all of it", 0, 0, {}, 0, 3040},
      {"decoder and encoder delay", 1105, 0, {}, 1105, 3040 - 1105},
      {"the flush frame and padding", 0, 40 + 200, {}, 0, 3000 - 200},
      {"both", 1105, 1000, {}, 1105, 3040 - 1105 - 1000},
      {"the length the file gives", 10, 0, 100, 10, 100},
      {"a length beyond what there is", 0, 0, 99999, 0, 3040},
      {"cut to nothing", 2000, 2000, {}, 0, 0},
  };
  for (const auto& c : cases) {
    Bytes fed;
    CodecPlan plan{8000, 1, 0, 7, 3007, flush, 1, c.skip, c.trim, c.frames, false, {}};
    CodecStream stream(std::make_unique<SpanBytes>(file),
                          std::make_unique<HoldingCodec>(500, 64, true, &fed), plan);
    const Samples out = readAll(stream, 333);
    // Checked for each case, including the one cut to nothing: cutting applies to the output and
    // does not shorten what the codec is fed.
    EXPECT_TRUE(fed == counting(3000) + flush) << c.name << ": the audio, then the flush";
    const Samples all = samplesOf(counting(3000) + flush);
    EXPECT_EQ(out.size(), c.count) << c.name;
    // With nothing expected, `first` has no meaning, and the size check above has settled the
    // case.
    if (c.count) {
      EXPECT_TRUE(out == Samples(all.begin() + static_cast<ptrdiff_t>(c.first),
                                 all.begin() + static_cast<ptrdiff_t>(c.first + c.count)))
          << c.name;
    }
  }
}

TEST(CodecStream, ReadsTheFileOnlyAsFarAsItDecodes) {
  // A 64 MB file: the first knock's second of sound must not read it all.
  auto file = std::make_unique<CountingBytes>(counting(64u << 20));
  // The counter is copied before the file is moved into the stream, as `file` is null from then
  // on. The plan takes its size before the move for the same reason.
  const auto farthest = file->farthest;
  CodecPlan plan{44100, 1, 0, 0, file->size(), {}, 1, 0, 0, {}, false, {}};
  CodecStream stream(std::move(file), std::make_unique<HoldingCodec>(1152, 1152, true), plan);
  std::vector<int16_t> second(44100);
  ASSERT_EQ(stream.read(second.data(), second.size()), second.size());
  // One second needs 44100 bytes plus the 1152 the codec holds back. Two input pieces of allowance
  // cover that and the rounding up to a whole piece, and are far below the 64 MB of the file.
  EXPECT_LE(*farthest, 44100u + 2 * CodecStream::kInputPiece);
}

// The file is 100 blocks and 17 bytes, so the stream must cut its input at multiples of 256 and
// may hand over the odd 17 bytes only in a call marked `last`.
TEST(CodecStream, FeedsWholeBlocksButTheLast) {
  // A codec of 256-byte blocks (ADPCM) sees only whole blocks until the last input.
  class BlockCodec final : public Codec {
   public:
    std::optional<Step> convert(std::span<const uint8_t> input, bool last,
                                std::span<int16_t> output) override {
      // The flag is sticky, so one wrong call anywhere in the run is still seen at the end.
      if (!last && input.size() % 256 != 0) bad = true;
      const size_t n = std::min(input.size(), output.size());
      for (size_t i = 0; i < n; ++i) output[i] = input[i];
      return Step{n, n};
    }
    bool bad = false;
  };
  const Bytes file = counting(256 * 100 + 17);
  auto codec = std::make_unique<BlockCodec>();
  // The stream owns the codec after the move. This plain pointer stays valid because `stream`
  // lives until the end of the test.
  BlockCodec* seen = codec.get();
  CodecPlan plan{8000, 1, 0, 0, file.size(), {}, 256, 0, 0, {}, false, {}};
  CodecStream stream(std::make_unique<SpanBytes>(file), std::move(codec), plan);
  EXPECT_EQ(readAll(stream, 1000).size(), file.size());
  EXPECT_FALSE(seen->bad);
}

// Three ways for decoding to stop early: the codec reports failure, the codec makes no progress,
// and the file yields fewer bytes than it claims. In each, samples already decoded are kept and
// the stream ends instead of looping.
TEST(CodecStream, EndsWithWhatCameWhenTheCodecFailsOrTheFileCannotBeRead) {
  class FailingCodec final : public Codec {
   public:
    std::optional<Step> convert(std::span<const uint8_t> input, bool,
                                std::span<int16_t> output) override {
      // Two calls succeed and the third fails. Each good call turns a full input piece into as
      // many samples, which is why the test expects exactly two pieces.
      if (++calls > 2) return std::nullopt;
      const size_t n = std::min(input.size(), output.size());
      for (size_t i = 0; i < n; ++i) output[i] = 1;
      return Step{n, n};
    }
    int calls = 0;
  };
  class StuckCodec final : public Codec {  // takes and gives nothing, ever
   public:
    std::optional<Step> convert(std::span<const uint8_t>, bool, std::span<int16_t>) override {
      // A step of zero and zero is a valid result, not an error. The stream itself has to notice
      // that nothing moves, or readAll() would never return.
      return Step{0, 0};
    }
  };
  class ShortFile final : public FileBytes {  // says 1 MB, reads 1000 bytes
   public:
    uint64_t size() const override { return 1 << 20; }
    size_t readAt(uint64_t offset, std::span<uint8_t> out) override {
      // Needed before the subtraction below, since 1000 - offset is unsigned and would wrap to a
      // huge count for an offset past 1000.
      if (offset >= 1000) return 0;
      const size_t n = std::min<size_t>(out.size(), 1000 - offset);
      std::memset(out.data(), 1, n);
      return n;
    }
  };
  const Bytes file = counting(100000);
  {
    CodecPlan plan{8000, 1, 0, 0, file.size(), {}, 1, 0, 0, {}, false, {}};
    CodecStream stream(std::make_unique<SpanBytes>(file), std::make_unique<FailingCodec>(), plan);
    EXPECT_EQ(readAll(stream, 1000).size(), 2 * CodecStream::kInputPiece);
  }
  {
    CodecPlan plan{8000, 1, 0, 0, file.size(), {}, 1, 0, 0, {}, false, {}};
    CodecStream stream(std::make_unique<SpanBytes>(file), std::make_unique<StuckCodec>(), plan);
    EXPECT_EQ(readAll(stream, 1000).size(), 0u);
  }
  {
    CodecPlan plan{8000, 1, 0, 0, 1 << 20, {}, 1, 0, 0, {}, false, {}};
    CodecStream stream(std::make_unique<ShortFile>(), std::make_unique<HoldingCodec>(10, 10, true), plan);
    // All 1000 samples are expected, including the 10 the codec still holds when the bytes run
    // out, so a short file must lead to a drain just as a normal end does.
    EXPECT_EQ(readAll(stream, 1000).size(), 1000u);
  }
}

// Each frame sounds different speakers: front left alone, then centre with LFE, then back right
// alone. At 100 in, the front gives 41 and the centre or back 29.
TEST(CodecStream, MixesSixChannelsDownToTwo) {
  // Three 5.1 frames as bytes: FL FR FC LFE BL BR.
  const Bytes file = {100, 0, 0, 0, 0, 0,  //
                      0, 0, 100, 100, 0, 0,  //
                      0, 0, 0, 0, 0, 100};
  // A block is six bytes, one per channel, so a frame is not split between two calls to the codec.
  CodecPlan plan{48000, 6, 0, 0, file.size(), {}, 6, 0, 0, {}, false, {}};
  CodecStream stream(std::make_unique<SpanBytes>(file), std::make_unique<HoldingCodec>(0, 1, false), plan);
  EXPECT_EQ(stream.format(), (PcmFormat{48000, 2}));
  const Samples out = readAll(stream, 10);
  ASSERT_EQ(out.size(), 6u);
  // The weights on the left sum to 1 + 0.707 + 0.707 = 2.414, and dividing by that sum gives a
  // front gain of about 0.414.
  const float side = 1 / (1 + 2 * 0.70710678f);  // FL, and FC and BL at -3 dB share the left
  EXPECT_EQ(out[0], std::lround(100 * side));
  EXPECT_EQ(out[1], 0);
  EXPECT_EQ(out[2], std::lround(100 * 0.70710678f * side)) << "centre on both sides, LFE on none";
  EXPECT_EQ(out[3], out[2]);
  EXPECT_EQ(out[4], 0);
  EXPECT_EQ(out[5], std::lround(100 * 0.70710678f * side));
}

// ----- sample conversion

TEST(PcmConversion, EverySampleTypeBecomesSigned16) {
  const struct {
    const char* name;
    SampleType type;
    Bytes in;
    Samples expected;
  } cases[] = {
      {"8-bit is unsigned: 128 is silence", SampleType::Unsigned8, {128, 255, 0, 129, 127},
       {0, 32512, -32768, 256, -256}},
      {"16-bit", SampleType::Signed16, {0x34, 0x12, 0xFF, 0xFF, 0x00, 0x80}, {0x1234, -1, -32768}},
      {"24-bit: the top two bytes", SampleType::Signed24, {0xFF, 0x34, 0x12, 0x00, 0x00, 0x80},
       {0x1234, -32768}},
      {"32-bit", SampleType::Signed32, {0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0x80}, {32767, -32768}},
      {"float, clipped beyond full scale", SampleType::Float32,
       le32(0x3F000000) + le32(0xBF800000) + le32(0x40000000) + le32(0x7FC00000),  // .5 -1 2 NaN
       {16384, -32768, 32767, 0}},
      {"double", SampleType::Float64, Bytes{0, 0, 0, 0, 0, 0, 0xE0, 0xBF}, {-16384}},  // -0.5
      {"a part sample is left", SampleType::Signed24, {1, 2, 3, 4}, {0x0302}},
  };
  for (const auto& c : cases) {
    // The output has three places more than needed, so the returned count must come from the whole
    // samples in the input and not from the room offered. The filler is cut off before comparing.
    Samples out(c.expected.size() + 3, 99);
    EXPECT_EQ(toInt16(c.type, c.in, out), c.expected.size()) << c.name;
    out.resize(c.expected.size());
    EXPECT_EQ(out, c.expected) << c.name;
  }
}

// The arguments are the bytes per sample and whether it is floating point. Widths with no matching
// type, such as a 3-byte float or an 8-byte integer, give an empty optional.
TEST(PcmConversion, SampleTypeFromTheContainer) {
  EXPECT_EQ(sampleType(1, false), SampleType::Unsigned8);
  EXPECT_EQ(sampleType(3, false), SampleType::Signed24);
  EXPECT_EQ(sampleType(4, true), SampleType::Float32);
  EXPECT_EQ(sampleType(8, true), SampleType::Float64);
  EXPECT_FALSE(sampleType(3, true));
  EXPECT_FALSE(sampleType(8, false));
}

// Each side divides by the sum of its own weights. In the 3.0 case the left gives (1000 + 707) /
// 1.707 = 1000, and the right, with the centre alone sounding, 707 / 1.707 = 414. A mask names the
// channels in the order of its bits, so the fourth channel of 0x1, 0x2, 0x8, 0x200 is side left.
// Seven unnamed channels weigh 1/7 each, and 700 becomes 100.
TEST(ChannelMix, TakesEachSpeakerToItsSide) {
  constexpr float h = 0.70710678f;
  const struct {
    const char* name;
    uint16_t channels;
    uint32_t mask;
    Samples frame;
    Samples expected;
  } cases[] = {
      {"mono stays mono", 1, 0, {1234}, {1234}},
      {"stereo as it is", 2, 0, {-5, 7}, {-5, 7}},
      {"3.0: centre at -3 dB", 3, 0, {1000, 0, 1000},
       {int16_t(std::lround((1000 + 1000 * h) / (1 + h))), int16_t(std::lround(1000 * h / (1 + h)))}},
      {"quad: backs to their sides", 4, 0, {1000, 2000, 1000, 2000}, {1000, 2000}},
      {"5.1 LFE alone is silent", 6, 0, {0, 0, 0, 30000, 0, 0}, {0, 0}},
      {"5.1 at full scale does not clip", 6, 0, {32767, 32767, 32767, 32767, 32767, 32767}, {32767, 32767}},
      {"mask: FL, FR, LFE, side left", 4, 0x1 | 0x2 | 0x8 | 0x200, {0, 0, 0, 800},
       {int16_t(std::lround(800 * h / (1 + h))), 0}},
      {"7 channels, none named: all on both sides", 7, 0, {700, 0, 0, 0, 0, 0, 0}, {100, 100}},
  };
  for (const auto& c : cases) {
    const ChannelMix mix(c.channels, c.mask);
    EXPECT_EQ(mix.outChannels(), c.expected.size()) << c.name;
    Samples out(c.expected.size());
    mix.mix(c.frame.data(), 1, out.data());
    EXPECT_EQ(out, c.expected) << c.name;
  }
}

// ----- the MPEG stream's ends

TEST(MpegTrailingTags, MeasuresTheTagsAtTheEnd) {
  const Bytes id3v1 = text("TAG") + Bytes(125, 'x');
  // Builds just the 32-byte footer. Its size field counts the items and the footer but not the
  // header, and the top flag bit tells that a header stands in front, which adds another 32. The
  // items are not written out: the measure rests on the footer's fields, and the bytes before it
  // are taken as items.
  const auto ape = [](uint32_t items, bool header) {
    return text("APETAGEX") + le32(2000) + le32(items + 32) + le32(1) +
           le32(header ? 0x80000000u : 0) + Bytes(8, 0);
  };
  // The size has seven bits to a byte, so 0, 0, 1, 0 means 128. The whole tag adds a 10-byte
  // header and this 10-byte footer, hence the 20 in the expected sums.
  const Bytes id3Footer = text("3DI") + Bytes{4, 0, 0x10, 0, 0, 1, 0};  // 128-byte body
  const Bytes audio(400, 0x55);
  const struct {
    const char* name;
    Bytes file;
    uint64_t tags;
  } cases[] = {
      {"none", audio, 0},
      {"ID3v1", audio + id3v1, 128},
      {"APE with a header", audio + ape(100, true), 100 + 32 + 32},
      {"APE without", audio + ape(100, false), 100 + 32},
      {"APE then ID3v1", audio + ape(50, true) + id3v1, 50 + 64 + 128},
      {"ID3v2 with a footer", audio + id3Footer, 20 + 128},
      {"ID3v2 footer then ID3v1", audio + id3Footer + id3v1, 20 + 128 + 128},
      {"APE footer with a size below its own", audio + text("APETAGEX") + le32(2000) + le32(5) + Bytes(16, 0), 0},
      {"a file shorter than ID3v1", text("TAG"), 0},
  };
  for (const auto& c : cases) {
    // The function sees the end of the file, at most kMpegTailBytes of it. The minimum is required
    // because last() may not ask for more than the span holds.
    const auto tail = std::span(c.file).last(std::min(c.file.size(), kMpegTailBytes));
    EXPECT_EQ(trailingTagBytes(tail), c.tags) << c.name;
  }
}

// A free-format header carries no bitrate, so the frame length can be found only as the distance
// to the next matching header. From 653 bytes follows 653 × 8 × 44100 / 1152 = 199981 bits per
// second, which the integer division makes 199 kbit/s.
TEST(MpegFreeFormat, IsMeasuredToTheNextFrame) {
  // MPEG-1 layer III, free bitrate, 44.1 kHz, mono, no CRC: frames of 653 bytes, the second padded.
  const Bytes header = {0xFF, 0xFB, 0x00, 0xC4}, padded = {0xFF, 0xFB, 0x02, 0xC4};
  const Bytes frame = header + Bytes(649, 0), paddedFrame = padded + Bytes(650, 0);
  EXPECT_FALSE(parseMpegFrameHeader(header)) << "no length without the next frame";
  const auto stream = findMpegStream(frame + paddedFrame + frame);
  ASSERT_TRUE(stream);
  EXPECT_TRUE(stream->header.freeFormat);
  EXPECT_EQ(stream->header.frameBytes, 653u);
  EXPECT_EQ(stream->header.bitrateKbps, 653u * 8 * 44100 / 1152 / 1000);
  const auto second = findMpegStream(paddedFrame + frame);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->header.frameBytes, 654u) << "a padded frame: its length less the padding is the stream's";
  EXPECT_FALSE(findMpegStream(header + Bytes(9000, 0))) << "no next frame: no length";
}

// The length is 72 × 64000 / 22050 = 208 bytes, plus one for padding. The silent frame copies the
// header but sets the no-CRC bit (F2 to F3) and clears the padding bit (82 to 80), so it is 208
// bytes long. Zero side information refers to no earlier data and codes no sound.
TEST(MpegSilentFrame, IsAnUnpaddedFrameWithoutCrcAndEmptySideInformation) {
  // A padded MPEG-2 layer III frame with CRC, 64 kbit/s 22.05 kHz stereo: 209 bytes.
  const Bytes first = Bytes{0xFF, 0xF2, 0x82, 0x00} + Bytes(205, 0x77);
  const auto stream = findMpegStream(first + first);
  ASSERT_TRUE(stream);
  const Bytes silent = silentFrame(*stream);
  ASSERT_EQ(silent.size(), 208u);
  EXPECT_EQ(Bytes(silent.begin(), silent.begin() + 4), (Bytes{0xFF, 0xF3, 0x80, 0x00}));
  EXPECT_TRUE(std::all_of(silent.begin() + 4, silent.end(), [](uint8_t b) { return b == 0; }));
  // The frame's own header must give the length it really has, or a codec would look for the next
  // frame in the wrong place.
  const auto parsed = parseMpegFrameHeader(silent);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->frameBytes, silent.size());
}

// A cut is the samples to skip at the start and to trim at the end. For LAME the skip is 576 + 529
// = 1105 and the trim 1152 + 1080 - 529 = 1703: the silent frame and the padding go, less the 529
// by which the decoder runs late, as those last samples are real audio pushed into the silent
// frame.
TEST(MpegCut, DropsTheDelaysAtTheStartAndThePaddingAtTheEnd) {
  MpegStream lame{};
  lame.header.samplesPerFrame = 1152;
  lame.xing = XingInfo{78, 576, 1080, true};
  MpegStream tight = lame;
  tight.xing = XingInfo{78, 576, 100, true};
  MpegStream xingOnly = lame;
  xingOnly.xing = XingInfo{78, 0, 0, false};
  MpegStream bare = lame;
  bare.xing.reset();
  // With 576 samples to a frame the silent frame is shorter too, so after a delay of 529 only 47
  // samples remain to trim.
  bare.header.samplesPerFrame = 576;
  const struct {
    const char* name;
    MpegStream stream;
    MpegCut expected;
  } cases[] = {
      // Decoded: the frames and the silent one, 529 late. Kept: from the encoder's first
      // sample for frames × 1152 − delay − padding.
      {"LAME", lame, {576 + 529, 1152 + 1080 - 529}},
      {"LAME, little padding", tight, {576 + 529, 1152 + 100 - 529}},
      {"Xing without LAME: the decoder's delay only", xingOnly, {529, 1152 - 529}},
      {"no Xing, MPEG-2", bare, {529, 576 - 529}},
  };
  for (const auto& c : cases) EXPECT_EQ(mpegCut(c.stream, 529), c.expected) << c.name;
  MpegStream layer2 = bare;
  layer2.header.layer = 2;
  layer2.header.samplesPerFrame = 1152;
  EXPECT_EQ(mpegCut(layer2, 529), (MpegCut{0, 1152})) << "layer II: only the silent frame goes";
  // 576 - 600 would be negative, and in an unsigned count enormous, so the trim stops at 0.
  EXPECT_EQ(mpegCut(bare, 600), (MpegCut{600, 0})) << "a delay beyond a frame: nothing to trim";
}

// ----- what of a file reaches the codec

class RecordingCodecs final : public Codecs {
 public:
  // The codec holds nothing and gives one sample per byte, so the tests can work out output
  // lengths directly from the number of bytes fed.
  std::unique_ptr<Codec> mpegAudio(const MpegFrameHeader& header) override {
    mpeg = header;
    return std::make_unique<HoldingCodec>(0, 1, true, &fed);
  }
  std::unique_ptr<Codec> waveCodec(const WaveFormat& format) override {
    // The format is recorded before the refusal, so `wave` tells that a codec was asked for even
    // when none was given.
    wave = format;
    if (refuse) return nullptr;
    return std::make_unique<HoldingCodec>(0, 1, true, &fed);
  }
  // A small delay keeps the sums easy to follow: for layer III at 1152 samples a frame, 3 are
  // skipped and 1149 trimmed, 1152 together.
  uint32_t mpegDecoderDelay() const override { return 3; }
  // Codecs made here write into this vector through a pointer, so a RecordingCodecs must be
  // declared before the stream that uses it and thus destroyed after it.
  Bytes fed;
  std::optional<MpegFrameHeader> mpeg;
  std::optional<WaveFormat> wave;
  bool refuse = false;
};

const Bytes kMono44 = {0xFF, 0xFB, 0x90, 0xC0};  // 128 kbit/s, 417-byte frames
Bytes audioFrame(uint8_t fill) { return kMono44 + Bytes(413, fill); }
// Mono side information takes 17 bytes after the header, then come the "Info" mark, the flags, a
// frame count and the LAME field. The delay and padding are packed as 12 bits each: 24 03 E8
// splits into 0x240 = 576 and 0x3E8 = 1000.
Bytes lameFrame() {
  Bytes frame = kMono44 + Bytes(17, 0) + text("Info") + Bytes{0, 0, 0, 1, 0, 0, 0, 2} +
                text("LAME3.100") + Bytes(12, 0) + Bytes{0x24, 0x03, 0xE8};  // 576, 1000
  // Filled up to the length its header states, so the next frame begins where a parser expects it.
  frame.resize(417, 0);
  return frame;
}

// Only whole frames of the stream reach the codec, each followed by another (or the end):
// damage between them is skipped, and the frames after it play.
TEST(SoundFileStreams, AnMpegFileFeedsItsFramesBetweenTheTagsThenASilentFrame) {
  const Bytes id3 = Bytes{'I', 'D', '3', 4, 0, 0x10, 0, 0, 0, 20} + Bytes(20 + 10, 0);  // with a footer
  // Eight frames and the silent one make 3753 bytes, above the largest cut in the table (576 + 3 +
  // 2149 = 2728), so some output remains to be counted there.
  Bytes frames;  // more than the cuts
  for (uint8_t fill = 1; fill <= 8; ++fill) frames = frames + audioFrame(fill);
  const Bytes id3v1 = text("TAG") + Bytes(125, 0);
  // The size of 40 is 8 bytes of items and the 32-byte footer. The case that uses it puts those 8
  // bytes in front.
  const Bytes ape = text("APETAGEX") + le32(2000) + le32(40) + le32(1) + le32(0) + Bytes(8, 0);
  const Bytes silent = kMono44 + Bytes(413, 0);
  const auto partFrame = [](size_t bytes) {
    const Bytes frame = audioFrame(9);
    return Bytes(frame.begin(), frame.begin() + static_cast<ptrdiff_t>(bytes));
  };
  Bytes junk(4096);  // random bytes, as a damaged stretch holds
  uint32_t seed = 12345;
  // A fixed seed and a fixed recurrence give the same junk in every run, so whether it happens to
  // contain something like a frame header does not change between runs.
  for (uint8_t& b : junk) b = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 16);
  // MPEG-1 layer II, 192 kbit/s, 48 kHz, stereo: 576-byte frames.
  const Bytes layer2 = Bytes{0xFF, 0xFD, 0xA4, 0x00} + Bytes(572, 0x31);
  const struct {
    const char* name;
    Bytes file, audio, silent;
    PcmFormat format;
    uint64_t cut;  // samples (one a byte fed) cut off: the cut's frames × channels
  } cases[] = {
      {"bare frames", frames, frames, silent, {44100, 1}, 3 + (1152 - 3)},
      {"ID3v2 with a footer, LAME frame, frames, ID3v1", id3 + lameFrame() + frames + id3v1,
       frames, silent, {44100, 1}, 576 + 3 + (1152 + 1000 - 3)},
      {"frames, APE (its items before the footer), ID3v1", frames + Bytes(8, 0xAA) + ape + id3v1,
       frames, silent, {44100, 1}, 3 + (1152 - 3)},
      {"a single frame", audioFrame(9), audioFrame(9), silent, {44100, 1}, 3 + (1152 - 3)},
      {"an APE footer claiming more than the file: not believed, and no frame",
       frames + text("APETAGEX") + le32(2000) + le32(1u << 30) + Bytes(16, 0), frames, silent,
       {44100, 1}, 3 + (1152 - 3)},
      {"4 KB of junk between frames: skipped", frames + junk + frames, frames + frames, silent,
       {44100, 1}, 3 + (1152 - 3)},
      {"junk over a frame's end: the frame as it is, then the next followed by another",
       frames + partFrame(200) + junk + frames,
       frames + partFrame(200) + Bytes(junk.begin(), junk.begin() + 217) + frames, silent,
       {44100, 1}, 3 + (1152 - 3)},
      {"a lone sync in the junk, no frame after it: skipped",
       frames + Bytes(100, 7) + kMono44 + Bytes(50, 7) + frames, frames + frames, silent,
       {44100, 1}, 3 + (1152 - 3)},
      {"a frame, then nothing but junk: the frame", audioFrame(1) + junk + junk + junk + junk,
       audioFrame(1), silent, {44100, 1}, 3 + (1152 - 3)},
      {"cut short in its last frame: the whole frames", frames + partFrame(300),
       frames, silent, {44100, 1}, 3 + (1152 - 3)},
      {"layer II: only the silent frame is cut", layer2 + layer2 + layer2 + layer2,
       layer2 + layer2 + layer2 + layer2, Bytes{0xFF, 0xFD, 0xA4, 0x00} + Bytes(572, 0),
       {48000, 2}, 1152 * 2},
  };
  for (const auto& c : cases) {
    RecordingCodecs codecs;
    auto stream = openSoundStream(std::make_unique<SpanBytes>(c.file), codecs);
    ASSERT_TRUE(stream) << c.name;
    EXPECT_EQ(stream->format(), c.format) << c.name;
    const Samples out = readAll(*stream, 500);
    // Comparing the fed bytes shows what the walk over frames picked out. The frame broken after
    // 200 bytes is still fed at its full 417, with 217 bytes of junk in it, because its header
    // gives the length and a proper frame came before it.
    EXPECT_TRUE(codecs.fed == c.audio + c.silent) << c.name << ": fed " << codecs.fed.size();
    const uint64_t fed = c.audio.size() + c.silent.size();
    // A single frame with the silent one is 834 samples against a cut of 1152, so the length is
    // held at 0 instead of wrapping below it.
    EXPECT_EQ(out.size(), fed > c.cut ? fed - c.cut : 0) << c.name;
  }
}

// Junk after damage is searched a piece at a time, each read() short while the search goes
// on, and a file with no further frame in kMostSearchBytes has ended there.
TEST(SoundFileStreams, TheSearchPastDamageGoesAPieceAtATimeAndEndsAfterItsLongest) {
  Bytes frames;
  for (uint8_t fill = 1; fill <= 5; ++fill) frames = frames + audioFrame(fill);
  const auto junk = [](size_t n) {
    Bytes b(n);
    uint32_t seed = 777;
    for (uint8_t& x : b) x = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 16);
    return b;
  };
  const struct {
    const char* name;
    Bytes file;
    size_t framesHeard;  // of the five, fed again after the junk
  } cases[] = {
      {"50 MiB of junk after five frames: ended", frames + junk(50u << 20), 5},
      {"3 MiB of junk, then five frames more", frames + junk(3u << 20) + frames, 10},
  };
  for (const auto& c : cases) {
    auto file = std::make_unique<CountingBytes>(c.file);
    const auto total = file->total;
    RecordingCodecs codecs;
    auto stream = openSoundStream(std::move(file), codecs);
    ASSERT_TRUE(stream) << c.name;
    // Bytes read while opening are set aside, so that the limit below covers the reading and
    // searching alone.
    const uint64_t opening = *total;
    std::vector<int16_t> piece(4096);
    int shortReads = 0;
    uint64_t longestStep = 0;
    for (;;) {
      const uint64_t before = *total;
      const size_t n = stream->read(piece.data(), piece.size());
      longestStep = std::max(longestStep, *total - before);
      // A short read with more() still true is a search in progress. A player gets control back
      // here and must not take it as the end of the sound.
      if (n < piece.size() && stream->more()) ++shortReads;
      if (n == 0 && !stream->more()) break;
    }
    // The bound is on one call, so that a long search cannot block a caller. The extra 64 KiB
    // leaves room for ordinary input and look-ahead.
    EXPECT_LE(longestStep, CodecStream::kSearchStepBytes + 64 * 1024)
        << c.name << ": the file's bytes looked at in one read()";
    EXPECT_GE(shortReads, 10) << c.name;
    // (what the look-ahead reads again besides)
    EXPECT_LE(*total - opening,
              std::min<uint64_t>(c.file.size(), 5 * 417 + CodecStream::kMostSearchBytes) + 64 * 1024)
        << c.name << ": no further than the longest search";
    // That is 6 × 417 = 2502 bytes when the junk ends the stream and 11 × 417 = 4587 when it is
    // crossed. The silent frame is fed in both.
    EXPECT_EQ(codecs.fed.size(), c.framesHeard * 417 + 417) << c.name << ": the frames, then the silent one";
  }
}

// A layer III stream seeks by walking its frames (past damage, as reading does) and feeding
// a fresh codec from the first frame that the target's reservoir and the decoder's overlap
// need: MPEG-2.5 8 kbit/s mono frames, 72 bytes, 59 of them main data, each saying in its
// side information how far back its main data begins.
TEST(SoundFileStreams, ALayer3StreamSeeksFromTheFramesItsReservoirAndOverlapNeed) {
  const Bytes header = {0xFF, 0xE3, 0x18, 0xC0};
  // The byte after the header is the start of the side information, which in this format says how
  // many bytes back the main data begins. One byte limits it to 255.
  const auto frame = [&](uint8_t reach, uint8_t fill) { return header + Bytes{reach} + Bytes(67, fill); };
  constexpr size_t kTarget = 20, kOverlap = 2;  // MPEG-2.5: a granule a frame
  const size_t s = kTarget - kOverlap;          // the first frame decoded for its own sake
  const struct {
    const char* name;
    uint8_t reach;          // of frame s
    size_t damageBefore;    // random bytes before this frame (0: none)
    std::optional<size_t> fedFrom;  // nothing: decoded from the start instead
  } cases[] = {
      {"no reservoir: the overlap's frames", 0, 0, s},
      {"within the frame before", 59, 0, s - 1},
      {"into the fourth frame before", 200, 0, s - 4},
      {"the longest reach", 255, 0, s - 5},
      {"damage before the walk: no matter", 200, 5, s - 4},
      {"damage within the walk: decoded from the start", 200, s - 2, std::nullopt},
      {"damage between the overlap and the target", 0, kTarget, std::nullopt},
  };
  for (const auto& c : cases) {
    Bytes file;
    for (size_t i = 0; i < 30; ++i) {
      if (c.damageBefore && i == c.damageBefore) file = file + Bytes(100, 0x5A);
      // The fill is the frame's index plus one, which lets the test tell from the fed bytes which
      // frame came first. Frames other than s reach back 0.
      file = file + frame(i == s ? c.reach : 0, static_cast<uint8_t>(i + 1));
    }
    RecordingCodecs codecs;
    auto stream = openSoundStream(std::make_unique<SpanBytes>(file), codecs);
    ASSERT_TRUE(stream) << c.name;
    const bool sought = stream->seek(kTarget * 576);  // past the decoder's delay of 3
    ASSERT_EQ(sought, c.fedFrom.has_value()) << c.name;
    if (!sought) continue;
    // Clearing after the seek leaves in the record just what the later reads feed, so its first
    // bytes are the frame decoding restarted from.
    codecs.fed.clear();
    readAll(*stream, 500);  // (the stand-in codec gives a sample a byte, not a frame's)
    // Rebuilds the expected first frame. It carries the case's reach only if it is frame s itself,
    // as in the first case.
    const Bytes from = frame(*c.fedFrom == s ? c.reach : 0, static_cast<uint8_t>(*c.fedFrom + 1));
    ASSERT_GE(codecs.fed.size(), from.size()) << c.name;
    EXPECT_TRUE(std::equal(from.begin(), from.end(), codecs.fed.begin()))
        << c.name << ": fed from frame " << int{codecs.fed[5]} - 1;
  }
  Bytes start;
  // Seeking to frame 3 starts the overlap at frame 1, which reaches back 200 bytes while frame 0
  // can supply only 59.
  for (size_t i = 0; i < 30; ++i) start = start + frame(i == 1 ? 200 : 0, 1);
  RecordingCodecs codecs;
  auto stream = openSoundStream(std::make_unique<SpanBytes>(start), codecs);
  EXPECT_FALSE(stream->seek(3 * 576)) << "a reach before the first frame: read up to it";
}

TEST(SoundFileStreams, WaveSamplesComeOutAsSigned16BitInAtMostTwoChannels) {
  // An extensible header adds 22 bytes: the valid bits, the speaker mask (3 is front left and
  // right) and a sub-format whose first two bytes hold the real format tag, here 1 for PCM.
  const Bytes extensible24 = fmt(0xFFFE, 2, 48000, 24) + le16(22) + le16(24) + le32(3) + le16(1) + Bytes(14, 0);
  const struct {
    const char* name;
    Bytes file;
    PcmFormat format;
    Samples expected;
  } cases[] = {
      {"8-bit unsigned", riff(chunk("fmt ", fmt(1, 1, 8000, 8)) + chunk("data", {128, 0, 255})),
       {8000, 1}, {0, -32768, 32512}},
      {"16-bit stereo", riff(chunk("fmt ", fmt(1, 2, 44100, 16)) + chunk("data", le16(5) + le16(65535))),
       {44100, 2}, {5, -1}},
      {"24-bit extensible", riff(chunk("fmt ", extensible24) + chunk("data", {0, 0x10, 0, 0, 0xF0, 0xFF})),
       {48000, 2}, {16, -16}},
      {"32-bit float", riff(chunk("fmt ", fmt(3, 1, 44100, 32)) + chunk("data", le32(0x3F000000))),
       {44100, 1}, {16384}},
      {"20 bits in 3 bytes", riff(chunk("fmt ", fmt(1, 1, 8000, 20, 3)) + chunk("data", {0, 0, 0x40})),
       {8000, 1}, {16384}},
      {"six channels: the LFE alone is silent",
       riff(chunk("fmt ", fmt(1, 6, 8000, 16)) +
            chunk("data", le16(0) + le16(0) + le16(0) + le16(9999) + le16(0) + le16(0))),
       {8000, 2}, {0, 0}},
  };
  for (const auto& c : cases) {
    RecordingCodecs codecs;
    auto stream = openSoundStream(std::make_unique<SpanBytes>(c.file), codecs);
    ASSERT_TRUE(stream) << c.name;
    EXPECT_EQ(stream->format(), c.format) << c.name;
    EXPECT_EQ(readAll(*stream, 7), c.expected) << c.name;
    // The recorder's `wave` stays empty unless waveCodec() is called, so this shows that PCM and
    // float are converted without asking for a codec.
    EXPECT_FALSE(codecs.wave) << c.name << ": no codec for PCM";
  }
}

// The mix-down's one rule (ITU-R BS.775 weights: the front speakers whole on their side,
// the centre and the back and side ones at -3 dB, the LFE left out; each side's weights
// scaled to sum to at most 1, so the sum cannot clip), as heard from WAVE files: the level
// of a tone on one speaker on each side, and a mono file at one level however its header
// spells mono.
TEST(SoundFileStreams, WaveChannelsAreMixedDownByOneRule) {
  const double h = 0.70710678;
  // Silence is given as -200 dB because the logarithm of 0 is not finite. Even one unit of
  // leakage, 1 in 20000, is about -86 dB and so fails against it.
  const auto db = [](double gain) { return gain > 0 ? 20 * std::log10(gain) : -200.0; };
  const auto extensible = [](uint16_t channels, uint32_t mask) {
    return fmt(0xFFFE, channels, 48000, 16) + le16(22) + le16(16) + le32(mask) + le16(1) +
           Bytes(14, 0);
  };
  const struct {
    const char* name;
    Bytes format;
    uint16_t channels, speaker;  // the channel the tone is on
    double left, right;          // the rule's gains
  } cases[] = {
      {"mono", fmt(1, 1, 48000, 16), 1, 0, 1, 0},
      {"mono, extensible, centre", extensible(1, 0x4), 1, 0, 1, 0},
      {"mono, extensible, front left", extensible(1, 0x1), 1, 0, 1, 0},
      {"mono, extensible, no speaker", extensible(1, 0), 1, 0, 1, 0},
      {"stereo, left", fmt(1, 2, 48000, 16), 2, 0, 1, 0},
      {"3.0, centre", fmt(1, 3, 48000, 16), 3, 2, h / (1 + h), h / (1 + h)},
      {"quad, front left", fmt(1, 4, 48000, 16), 4, 0, 1 / (1 + h), 0},
      {"quad, back right", fmt(1, 4, 48000, 16), 4, 3, 0, h / (1 + h)},
      {"5.1, front left", fmt(1, 6, 48000, 16), 6, 0, 1 / (1 + 2 * h), 0},
      {"5.1, centre", fmt(1, 6, 48000, 16), 6, 2, h / (1 + 2 * h), h / (1 + 2 * h)},
      {"5.1, LFE", fmt(1, 6, 48000, 16), 6, 3, 0, 0},
      {"5.1 extensible, side left", extensible(6, 0x1 | 0x2 | 0x4 | 0x8 | 0x200 | 0x400), 6, 4, h / (1 + 2 * h), 0},
      {"7.1, front right", fmt(1, 8, 48000, 16), 8, 1, 0, 1 / (1 + 3 * h)},
  };
  constexpr int16_t kTone = 20000;
  for (const auto& c : cases) {
    Bytes data;
    // The file holds a single frame with the tone on one channel and zeros on the others, so each
    // output sample is that speaker's gain times 20000.
    for (uint16_t ch = 0; ch < c.channels; ++ch) data = data + le16(ch == c.speaker ? kTone : 0);
    RecordingCodecs codecs;
    const Bytes file = riff(chunk("fmt ", c.format) + chunk("data", data));
    auto stream = openSoundStream(std::make_unique<SpanBytes>(file), codecs);
    ASSERT_TRUE(stream) << c.name;
    const Samples out = readAll(*stream, 7);
    const bool mono = c.channels == 1;
    ASSERT_EQ(out.size(), mono ? 1u : 2u) << c.name;
    // Half a decibel allows for rounding to whole samples, yet is much less than the 3 dB between
    // a front weight and a centre one.
    EXPECT_NEAR(db(out[0] / double{kTone}), db(c.left), 0.5) << c.name << ": left";
    if (!mono) {
      EXPECT_NEAR(db(out[1] / double{kTone}), db(c.right), 0.5) << c.name << ": right";
    }
  }
}

// Samples stored as they are play from any frame without reading up to it (the player's
// stream past the start); a codec's cannot.
TEST(SoundFileStreams, WaveSamplesSeekToAFrame) {
  Bytes data;
  for (uint16_t i = 0; i < 1000; ++i) data = data + le16(i) + le16(static_cast<uint16_t>(i + 5000));
  const Bytes file = riff(chunk("fmt ", fmt(1, 2, 44100, 16)) + chunk("data", data));
  for (const uint64_t frame : {uint64_t{0}, uint64_t{1}, uint64_t{777}, uint64_t{1000}, uint64_t{5000}}) {
    RecordingCodecs codecs;
    auto stream = openSoundStream(std::make_unique<SpanBytes>(file), codecs);
    ASSERT_TRUE(stream);
    Samples first(2);
    // Moves the stream off its start first, so that seeking to frame 0 or 1 has to set an absolute
    // position, going back where needed.
    ASSERT_EQ(stream->read(first.data(), 1), 1u);  // seeks from where it is, too
    ASSERT_TRUE(stream->seek(frame)) << frame;
    const Samples out = readAll(*stream, 7);
    const size_t left = frame < 1000 ? 1000 - frame : 0;
    ASSERT_EQ(out.size(), 2 * left) << frame;
    if (left) {
      EXPECT_EQ(out[0], static_cast<int16_t>(frame)) << frame;
      EXPECT_EQ(out[1], static_cast<int16_t>(frame + 5000)) << frame;
    }
  }
  // An IMA ADPCM format: mono blocks of 256 bytes with 4 bits a sample. The two extra bytes give
  // 505 samples a block, being (256 - 4) × 2 plus the one in the block header.
  const Bytes ima = le16(0x11) + le16(1) + le32(8000) + le32(4055) + le16(256) + le16(4) + le16(2) + le16(505);
  RecordingCodecs codecs;
  const Bytes imaFile = riff(chunk("fmt ", ima) + chunk("data", Bytes(600, 3)));
  auto coded = openSoundStream(std::make_unique<SpanBytes>(imaFile), codecs);
  ASSERT_TRUE(coded);
  EXPECT_FALSE(coded->seek(10)) << "a codec's samples are read up to the frame";
}

// The codec is handed the format chunk whole, extra bytes included, as a coded format cannot be
// set up from the common fields alone. The output is limited to the 450 samples of the fact chunk,
// though the 600 bytes fed would give 600 here.
TEST(SoundFileStreams, ACodecsWaveGoesToTheSystemWithItsLengthFromFact) {
  const Bytes ima = le16(0x11) + le16(1) + le32(8000) + le32(4055) + le16(256) + le16(4) + le16(2) + le16(505);
  const Bytes data(600, 3);
  RecordingCodecs codecs;
  const Bytes file = riff(chunk("fmt ", ima) + chunk("fact", le32(450)) + chunk("data", data));
  auto stream = openSoundStream(std::make_unique<SpanBytes>(file), codecs);
  ASSERT_TRUE(stream);
  ASSERT_TRUE(codecs.wave);
  EXPECT_EQ(codecs.wave->formatChunk, ima);
  EXPECT_EQ(readAll(*stream, 100).size(), 450u) << "the fact chunk's length, not the blocks'";
  // All the data is fed, including the 88 bytes left after two full blocks, with no flush bytes
  // added as there are for MPEG.
  EXPECT_TRUE(codecs.fed == data);

  RecordingCodecs refusing;
  refusing.refuse = true;
  EXPECT_FALSE(openSoundStream(std::make_unique<SpanBytes>(file), refusing)) << "no codec: no stream";
}

// Opening must fail with a null stream rather than one that plays nothing. A LAME frame alone
// holds information and no sound, so no frames are left to play. A RIFF file with a 3-byte format
// chunk is refused outright: the valid MPEG frames behind it are not searched for.
TEST(SoundFileStreams, WhatNoCodecReadsHasNoStream) {
  const struct {
    const char* name;
    Bytes file;
  } cases[] = {
      {"OGG", text("OggS") + Bytes(4000, 1)},
      {"FLAC", text("fLaC") + Bytes(4000, 2)},
      {"random bytes", counting(5000)},
      {"empty", {}},
      {"an ID3v2 tag alone", Bytes{'I', 'D', '3', 4, 0, 0, 0, 0, 0, 20} + Bytes(20, 0)},
      {"a LAME frame alone", lameFrame()},
      {"a WAVE file with no samples", riff(chunk("fmt ", fmt(1, 1, 8000, 16)) + chunk("data", {}))},
      {"a broken WAVE file holding frames", riff(chunk("fmt ", Bytes(3, 0))) + audioFrame(1) + audioFrame(1)},
  };
  for (const auto& c : cases) {
    RecordingCodecs codecs;
    EXPECT_FALSE(openSoundStream(std::make_unique<SpanBytes>(c.file), codecs)) << c.name;
  }
}

}  // namespace
}  // namespace sound
