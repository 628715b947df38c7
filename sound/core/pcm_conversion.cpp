/*
 * Brings samples of the supported widths down to 16-bit signed and folds more than two channels
 * into two. sampleType() picks the type from the container size and the float flag, and toInt16()
 * does the work behind PcmConverter::convert(), which keeps nothing between calls but that type.
 * ChannelMix works out its weights once in the constructor, and mix() applies them to samples
 * already in 16 bits. Float samples and mixed sums both end in clamp16(), so loud values saturate
 * instead of wrapping.
 */
#include "pcm_conversion.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace sound {
namespace {

// Clamping comes before rounding, so the cast gets a value that fits 16 bits; halves round away
// from zero.
int16_t clamp16(double v) {
  return static_cast<int16_t>(std::lround(std::clamp(v, -32768.0, 32767.0)));
}

// Full scale is 1.0: 0.5 gives 16384, while 1.0 gives 32768 and saturates to 32767. NaN is caught
// first because std::clamp would let it through to lround.
int16_t fromFloat(double v) {
  if (std::isnan(v)) return 0;
  return clamp16(v * 32768.0);
}

// Speaker bits of the extensible form, in the order channels are stored.
constexpr uint32_t kFrontLeft = 0x1, kFrontRight = 0x2, kFrontCentre = 0x4, kLfe = 0x8,
                   kBackLeft = 0x10, kBackRight = 0x20, kFrontLeftCentre = 0x40,
                   kFrontRightCentre = 0x80, kSideLeft = 0x200,
                   kSideRight = 0x400;

// The usual speakers for a channel count when the file names none.
uint32_t usualMask(uint16_t channels) {
  switch (channels) {
    case 1: return kFrontCentre;
    case 2: return kFrontLeft | kFrontRight;
    case 3: return kFrontLeft | kFrontRight | kFrontCentre;
    case 4: return kFrontLeft | kFrontRight | kBackLeft | kBackRight;
    case 5: return kFrontLeft | kFrontRight | kFrontCentre | kBackLeft | kBackRight;
    case 6: return kFrontLeft | kFrontRight | kFrontCentre | kLfe | kBackLeft | kBackRight;
    case 8:
      return kFrontLeft | kFrontRight | kFrontCentre | kLfe | kBackLeft | kBackRight |
             kSideLeft | kSideRight;
    // With no speakers named, the constructor treats each channel like a centre: seven channels
    // weigh 0.707 on both sides, then scale to 1/7 each.
    default: return 0;
  }
}

constexpr float kMinus3dB = 0.70710678f;

}  // namespace

std::optional<SampleType> sampleType(unsigned containerBytes, bool isFloat) {
  if (isFloat) {
    if (containerBytes == 4) return SampleType::Float32;
    if (containerBytes == 8) return SampleType::Float64;
    return std::nullopt;
  }
  switch (containerBytes) {
    case 1: return SampleType::Unsigned8;
    case 2: return SampleType::Signed16;
    case 3: return SampleType::Signed24;
    case 4: return SampleType::Signed32;
    default: return std::nullopt;
  }
}

size_t sampleBytes(SampleType type) {
  switch (type) {
    case SampleType::Unsigned8: return 1;
    case SampleType::Signed16: return 2;
    case SampleType::Signed24: return 3;
    case SampleType::Signed32: return 4;
    case SampleType::Float32: return 4;
    case SampleType::Float64: return 8;
  }
  return 1;
}

size_t toInt16(SampleType type, std::span<const uint8_t> in, std::span<int16_t> out) {
  const size_t width = sampleBytes(type);
  // Rounds down: a sample cut short at the end of the input stays unread, and so does what the
  // output has no room for.
  const size_t n = std::min(in.size() / width, out.size());
  const uint8_t* p = in.data();
  for (size_t i = 0; i < n; ++i, p += width) {
    switch (type) {
      case SampleType::Unsigned8:  // 128 is silence
        out[i] = static_cast<int16_t>((p[0] - 128) * 256);
        break;
      case SampleType::Signed16:
        out[i] = static_cast<int16_t>(p[0] | p[1] << 8);
        break;
      case SampleType::Signed24:
      case SampleType::Signed32:  // the top 16 bits; lower ones are below what we play
        // Little-endian, so the last two bytes are the highest: bytes 1 and 2 of a 24-bit sample,
        // 2 and 3 of a 32-bit one. The rest is dropped without rounding.
        out[i] = static_cast<int16_t>(p[width - 2] | p[width - 1] << 8);
        break;
      case SampleType::Float32: {
        uint32_t bits = 0;
        for (size_t b = 0; b < 4; ++b) bits |= uint32_t{p[b]} << (8 * b);
        out[i] = fromFloat(std::bit_cast<float>(bits));
        break;
      }
      case SampleType::Float64: {
        uint64_t bits = 0;
        for (size_t b = 0; b < 8; ++b) bits |= uint64_t{p[b]} << (8 * b);
        out[i] = fromFloat(std::bit_cast<double>(bits));
        break;
      }
    }
  }
  return n;
}

ChannelMix::ChannelMix(uint16_t channels, uint32_t channelMask)
    : in_(channels), out_(channels >= 2 ? 2 : 1), left_(channels, 0.f), right_(channels, 0.f) {
  if (in_ <= 2) return;  // as it is
  uint32_t mask = channelMask ? channelMask : usualMask(channels);
  for (uint16_t c = 0; c < in_; ++c) {
    // The c-th channel is the c-th speaker bit of the mask; beyond the mask: no side.
    uint32_t speaker = 0;
    if (mask) {
      // Isolates the lowest set bit, which the next line clears: 0x3F gives 0x1 and leaves 0x3E.
      speaker = mask & (~mask + 1);
      mask &= mask - 1;
    }
    float l = kMinus3dB, r = kMinus3dB;
    switch (speaker) {
      case kFrontLeft: case kFrontLeftCentre: l = 1, r = 0; break;
      case kFrontRight: case kFrontRightCentre: l = 0, r = 1; break;
      case kBackLeft: case kSideLeft: l = kMinus3dB, r = 0; break;
      case kBackRight: case kSideRight: l = 0, r = kMinus3dB; break;
      case kLfe: l = 0, r = 0; break;
      default: break;  // centre, back centre, the top speakers, unnamed channels
    }
    left_[c] = l;
    right_[c] = r;
  }
  // Weights above 1 in total are divided by that total: six channels in the usual order sum to 1 +
  // 0.707 + 0.707 = 2.414 on the left, so front left falls to 0.414 and centre to 0.293. A sum of
  // 1 or less is not raised.
  float leftSum = 0, rightSum = 0;
  for (uint16_t c = 0; c < in_; ++c) leftSum += left_[c], rightSum += right_[c];
  for (uint16_t c = 0; c < in_; ++c) {
    if (leftSum > 1) left_[c] /= leftSum;
    if (rightSum > 1) right_[c] /= rightSum;
  }
}

void ChannelMix::mix(const int16_t* in, size_t frames, int16_t* out) const {
  if (in_ <= 2) {
    if (in != out) std::memmove(out, in, frames * in_ * sizeof(int16_t));
    return;
  }
  // Frame by frame from the start: the output (two samples a frame) never overtakes the
  // input it is written over.
  for (size_t f = 0; f < frames; ++f) {
    const int16_t* frame = in + f * in_;
    float l = 0, r = 0;
    for (uint16_t c = 0; c < in_; ++c) l += left_[c] * frame[c], r += right_[c] * frame[c];
    out[f * 2] = clamp16(l);
    out[f * 2 + 1] = clamp16(r);
  }
}

std::optional<Codec::Step> PcmConverter::convert(std::span<const uint8_t> input, bool,
                                                          std::span<int16_t> output) {
  // Counts whole converted samples only: 10 bytes of 24-bit input, given enough room, yield 9
  // bytes and 3 samples.
  const size_t samples = toInt16(type_, input, output);
  return Step{samples * sampleBytes(type_), samples};
}

}  // namespace sound
