// Samples as the output device takes them: 16-bit signed, at most two channels. WAVE files
// hold 8-bit unsigned, 16/24/32-bit signed or 32/64-bit float samples in any number of
// channels; each is converted once, as it is decoded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "codec.h"

namespace sound {

enum class SampleType { Unsigned8, Signed16, Signed24, Signed32, Float32, Float64 };

// The type of a WAVE file's samples: its container (block / channels) and whether they are
// float; nothing for containers we do not read.
std::optional<SampleType> sampleType(unsigned containerBytes, bool isFloat);
size_t sampleBytes(SampleType type);

// Converts as many whole samples of `in` as fit into `out`; returns how many.
size_t toInt16(SampleType type, std::span<const uint8_t> in, std::span<int16_t> out);

// Mixes frames of `channels` channels down to one (mono stays mono) or two: each side takes
// its front speakers whole, its back and side ones at -3 dB, the centre and what has no side
// at -3 dB on both, the LFE on neither; each side scaled so that it cannot clip. channelMask: the extensible form's speakers
// (0: the usual order for the count).
class ChannelMix {
 public:
  ChannelMix(uint16_t channels, uint32_t channelMask);
  uint16_t inChannels() const { return in_; }
  uint16_t outChannels() const { return out_; }
  // Mixes `frames` frames from `in` to `out`, which may be `in` itself.
  void mix(const int16_t* in, size_t frames, int16_t* out) const;

 private:
  uint16_t in_, out_;
  std::vector<float> left_, right_;  // per input channel
};

// The converter of a WAVE file's PCM or float samples: no codec, only the sample type.
class PcmConverter final : public Codec {
 public:
  explicit PcmConverter(SampleType type) : type_(type) {}
  std::optional<Step> convert(std::span<const uint8_t> input, bool lastInput,
                              std::span<int16_t> output) override;

 private:
  SampleType type_;
};

}  // namespace sound
