// The system's audio codecs (msacm32) as the decoder loop's converter: one ACM stream from
// a file's encoding to 16-bit PCM of the same rate and channels.
#pragma once

#include <windows.h>
#include <mmsystem.h>
#include <mmreg.h>
#include <msacm.h>

#include <memory>
#include <vector>

#include "sound_file_streams.h"

namespace sound::win32 {

class AcmCodec final : public sound::Codec {
 public:
  // Nothing when no installed codec converts `from` to 16-bit PCM.
  static std::unique_ptr<AcmCodec> open(const WAVEFORMATEX& from);
  ~AcmCodec() override;
  AcmCodec(const AcmCodec&) = delete;
  AcmCodec& operator=(const AcmCodec&) = delete;

  std::optional<Step> convert(std::span<const uint8_t> input, bool lastInput,
                              std::span<int16_t> output) override;
  std::unique_ptr<sound::Codec> fresh() const override;

 private:
  AcmCodec(HACMSTREAM stream, std::vector<uint8_t> format)
      : stream_(stream), format_(std::move(format)) {}
  // Buffers of at least these sizes, prepared for the stream.
  bool prepare(size_t inputBytes, size_t outputBytes);
  void unprepare();

  HACMSTREAM stream_;
  std::vector<uint8_t> format_;  // the WAVEFORMATEX it was opened for, its extra bytes too
  std::vector<uint8_t> in_, out_;
  ACMSTREAMHEADER header_{};
  bool prepared_ = false;
  bool started_ = false;
};

// The codecs msacm32 finds: Wine's and Windows' MP3 decoder (Wine's reads layers I and II
// too), and the WAVE codecs (µ-law, A-law, MS and IMA ADPCM, GSM...).
class AcmCodecs final : public sound::Codecs {
 public:
  std::unique_ptr<sound::Codec> mpegAudio(const sound::MpegFrameHeader& header) override;
  std::unique_ptr<sound::Codec> waveCodec(const sound::WaveFormat& format) override;
  uint32_t mpegDecoderDelay() const override;
};

}  // namespace sound::win32
