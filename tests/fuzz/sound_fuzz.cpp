// libFuzzer target: whatever bytes lie under the sound's name are read as the program
// reads them: as a RIFF WAVE file, as an MPEG audio stream (ID3v2 tag, frame header,
// Xing/LAME frame), and the samples a WAVE file holds trimmed to their first audible one.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "mpeg_audio_frame.h"
#include "pcm_sound.h"
#include "wave_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> file(data, size);
  if (const auto wave = merit::sound::parseWavePcm(file)) {
    if (wave->dataOffset + wave->dataBytes > size) __builtin_trap();
    merit::sound::PcmSound pcm{wave->sampleRate, wave->channels, {}};
    pcm.samples.resize(wave->dataBytes / 2);
    if (!pcm.samples.empty()) {
      std::memcpy(pcm.samples.data(), data + wave->dataOffset, pcm.samples.size() * 2);
    }
    merit::sound::startAtFirstAudibleSample(pcm, size % 3000);
  }
  if (const auto stream = merit::sound::findMpegStream(file)) {
    if (stream->audioOffset > size || stream->header.frameBytes == 0) __builtin_trap();
  }
  return 0;
}
