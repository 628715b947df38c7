// libFuzzer target: whatever bytes lie under the sound's name are read as the program
// reads them: as a RIFF WAVE file (its chunks and formats, and the samples converted and
// mixed down), as an MPEG audio stream (ID3v2 tag, frame header, free format, Xing/LAME
// frame, trailing tags), decoded piece by piece through a stand-in codec, and the samples
// trimmed to their first audible one; and decoded again from a frame it seeks to.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "file_bytes.h"
#include "mpeg_audio_frame.h"
#include "whole_sound.h"
#include "sound_file_streams.h"
#include "wave_file.h"

namespace {

using namespace sound;

// A codec that takes its input in odd bites, holds output back and gives it on later calls,
// so that the loop's feeding, draining and cutting run over every file.
class HoldingCodec final : public Codec {
 public:
  explicit HoldingCodec(uint16_t channels) : channels_(channels) {}
  std::optional<Step> convert(std::span<const uint8_t> input, bool last,
                              std::span<int16_t> output) override {
    const size_t take = std::min<size_t>(input.size(), 1 + (calls_++ * 37) % 700);
    for (size_t i = 0; i < take; ++i) held_ += 3;  // three samples per byte
    const size_t give = std::min<size_t>(last ? held_ : held_ / 2, output.size());
    const size_t frames = give / channels_;
    for (size_t i = 0; i < frames * channels_; ++i) output[i] = static_cast<int16_t>(i * 977);
    held_ -= frames * channels_;
    if (last && frames == 0) held_ = 0;
    return Step{take, frames * channels_};
  }
  std::unique_ptr<Codec> fresh() const override { return std::make_unique<HoldingCodec>(channels_); }

 private:
  uint16_t channels_;
  size_t calls_ = 0, held_ = 0;
};

class FuzzCodecs final : public Codecs {
 public:
  std::unique_ptr<Codec> mpegAudio(const MpegFrameHeader& header) override {
    return std::make_unique<HoldingCodec>(header.channels);
  }
  std::unique_ptr<Codec> waveCodec(const WaveFormat& format) override {
    if (format.channels > 2) return nullptr;
    return std::make_unique<HoldingCodec>(format.channels);
  }
  uint32_t mpegDecoderDelay() const override { return 529; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> file(data, size);
  SpanBytes bytes(file);
  if (const auto wave = parseWave(bytes)) {
    if (wave->dataOffset + wave->dataBytes > size) __builtin_trap();
  }
  if (const auto stream = findMpegStream(file)) {
    if (stream->audioOffset > size || stream->header.frameBytes == 0) __builtin_trap();
    if (silentFrame(*stream).size() < 4) __builtin_trap();
  }
  (void)trailingTagBytes(file.last(std::min(size, kMpegTailBytes)));

  FuzzCodecs codecs;
  if (auto sound = openSoundStream(std::make_unique<SpanBytes>(file), codecs)) {
    const PcmFormat format = sound->format();
    if (format.channels < 1 || format.channels > 2) __builtin_trap();
    bench::PcmSound pcm{format.sampleRate, format.channels, {}};
    std::vector<int16_t> piece(1000 * format.channels);
    // Bounded: a sound decoded from a few KB is short; stop well past what it could hold.
    for (size_t n = 1; pcm.samples.size() < (size_t{1} << 22);) {
      const size_t frames = sound->read(piece.data(), n);
      if (frames > n) __builtin_trap();
      if (frames == 0 && !sound->more()) break;  // (a search past damage goes on)
      pcm.samples.insert(pcm.samples.end(), piece.begin(), piece.begin() + frames * format.channels);
      n = n % 997 + 1;
    }
    bench::startAtFirstAudibleSample(pcm, size % 3000);
  }
  // And from a frame further in, as the player's stream past the kept start goes there.
  if (auto sound = openSoundStream(std::make_unique<SpanBytes>(file), codecs)) {
    (void)sound->seek(size * 131 % 20000);
    std::vector<int16_t> piece(1000 * sound->format().channels);
    for (size_t read = 0; read < (size_t{1} << 21);) {
      const size_t frames = sound->read(piece.data(), 1000);
      if (frames > 1000) __builtin_trap();
      if (frames == 0 && !sound->more()) break;
      read += frames + 1;
    }
  }
  return 0;
}
