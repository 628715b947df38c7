#include "system_decoder.h"

#include "sound_file.h"
#include "sound_file_streams.h"

namespace sound::win32 {
namespace {

// The whole sound held in memory: a knock, not a song (the streaming player has no limit).
constexpr size_t kLargestWholeSound = 16u << 20;  // samples: 3 minutes of 44.1 kHz stereo

}  // namespace

OpenedSound SystemDecoder::open(std::u16string_view path) {
  auto file = SoundFile::open(path);
  if (!file) return {};
  OpenedSound opened{file->stamp(), nullptr};
  opened.stream = sound::openSoundStream(std::move(file), codecs_);
  return opened;
}

std::optional<sound::PcmSound> SystemDecoder::decode(std::u16string_view path) {
  const OpenedSound opened = open(path);
  if (!opened.stream) return std::nullopt;
  const sound::PcmFormat format = opened.stream->format();
  sound::PcmSound pcm{format.sampleRate, format.channels, {}};
  constexpr size_t kPiece = 8192;
  for (;;) {
    const size_t at = pcm.samples.size();
    if (at >= kLargestWholeSound) break;
    pcm.samples.resize(at + kPiece * format.channels);
    const size_t frames = opened.stream->read(pcm.samples.data() + at, kPiece);
    pcm.samples.resize(at + frames * format.channels);
    if (frames == 0) break;
  }
  if (pcm.samples.empty()) return std::nullopt;
  sound::startAtFirstAudibleSample(pcm, 0);
  return pcm;
}

}  // namespace sound::win32
