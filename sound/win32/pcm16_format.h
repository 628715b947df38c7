// 16-bit PCM in a sound's rate and channels: what the devices open and the codecs give.
#pragma once

#include <windows.h>
#include <mmreg.h>

#include "pcm_stream.h"

namespace sound::win32 {

inline WAVEFORMATEX pcm16Format(const sound::PcmFormat& f) {
  WAVEFORMATEX format{};
  format.wFormatTag = WAVE_FORMAT_PCM;
  format.nChannels = f.channels;
  format.nSamplesPerSec = f.sampleRate;
  format.wBitsPerSample = 16;
  format.nBlockAlign = static_cast<WORD>(2 * f.channels);
  format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
  return format;
}

}  // namespace sound::win32
