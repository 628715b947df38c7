#include "sound_file_streams.h"

#include <algorithm>
#include <array>
#include <vector>

#include "codec_stream.h"
#include "pcm_conversion.h"

namespace sound {
namespace {

// The head of an MPEG file looked at for its first frames: past an ID3v2 tag, enough for
// the junk search and a Xing frame.
constexpr size_t kMpegHead = 16 * 1024;

std::unique_ptr<PcmStream> openWave(std::unique_ptr<FileBytes> file, const WaveFormat& wave,
                                      Codecs& codecs) {
  if (wave.dataBytes == 0) return nullptr;
  CodecPlan plan;
  plan.sampleRate = wave.sampleRate;
  plan.channels = wave.channels;
  plan.channelMask = wave.channelMask;
  plan.begin = wave.dataOffset;
  plan.end = wave.dataOffset + wave.dataBytes;
  plan.inputBlock = wave.blockAlign;
  plan.frames = wave.codecFrames;
  plan.seekable = wave.encoding != WaveEncoding::Codec;
  std::unique_ptr<Codec> converter;
  if (wave.encoding == WaveEncoding::Codec) {
    converter = codecs.waveCodec(wave);
    // What the system's codecs give: the same channels, 16-bit.
  } else if (const auto type = sampleType(wave.blockAlign / wave.channels,
                                          wave.encoding == WaveEncoding::Float)) {
    converter = std::make_unique<PcmConverter>(*type);
  }
  if (!converter) return nullptr;
  return std::make_unique<CodecStream>(std::move(file), std::move(converter), std::move(plan));
}

std::unique_ptr<PcmStream> openMpeg(std::unique_ptr<FileBytes> file, Codecs& codecs) {
  const uint64_t size = file->size();
  std::vector<uint8_t> tagHead(10);
  tagHead.resize(file->readAt(0, tagHead));
  const uint64_t tag = id3v2TagSize(tagHead);
  if (tag >= size) return nullptr;
  std::vector<uint8_t> head(static_cast<size_t>(std::min<uint64_t>(kMpegHead, size - tag)));
  head.resize(file->readAt(tag, head));
  const auto stream = findMpegStream(head);
  if (!stream) return nullptr;

  std::vector<uint8_t> tail(static_cast<size_t>(std::min<uint64_t>(kMpegTailBytes, size)));
  tail.resize(file->readAt(size - tail.size(), tail));
  const uint64_t begin = tag + stream->audioOffset;
  if (begin >= size) return nullptr;  // a Xing frame and nothing after it
  uint64_t end = size - std::min(trailingTagBytes(tail), size);
  if (end <= begin) end = size;  // tags that would take the audio too are not believed

  auto converter = codecs.mpegAudio(stream->header);
  if (!converter) return nullptr;
  const MpegCut cut = mpegCut(*stream, codecs.mpegDecoderDelay());
  CodecPlan plan;
  plan.sampleRate = stream->header.sampleRate;
  plan.channels = stream->header.channels;
  plan.begin = begin;
  plan.end = end;
  plan.after = silentFrame(*stream);
  plan.skipFrames = cut.skipFrames;
  plan.trimFrames = cut.trimFrames;
  plan.mpegFrames = stream->header;
  return std::make_unique<CodecStream>(std::move(file), std::move(converter), std::move(plan));
}

}  // namespace

MpegCut mpegCut(const MpegStream& stream, uint32_t decoderDelay) {
  if (stream.header.layer != 3) return {0, stream.header.samplesPerFrame};
  const bool lame = stream.xing && stream.xing->hasLameTag;
  const uint64_t delay = lame ? stream.xing->encoderDelay : 0;
  const uint64_t padding = lame ? stream.xing->encoderPadding : 0;
  // The silent frame's samples and the padding go, less what the decoder's delay moved
  // past the last frame.
  const uint64_t after = stream.header.samplesPerFrame + padding;
  return {delay + decoderDelay, after > decoderDelay ? after - decoderDelay : 0};
}

std::unique_ptr<PcmStream> openSoundStream(std::unique_ptr<FileBytes> file,
                                             Codecs& codecs) {
  if (!file) return nullptr;
  if (const auto wave = parseWave(*file)) return openWave(std::move(file), *wave, codecs);
  std::array<uint8_t, 4> riff{};
  if (file->readAt(0, riff) == 4 && std::equal(riff.begin(), riff.end(), "RIFF")) {
    return nullptr;  // a WAVE file we cannot read is no MPEG stream either
  }
  return openMpeg(std::move(file), codecs);
}

}  // namespace sound
