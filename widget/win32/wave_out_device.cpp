#include "wave_out_device.h"

namespace merit::win32 {

WaveOutDevice::WaveOutDevice(WhenSilent whenSilent)
    : whenSilent_(whenSilent), event_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}

WaveOutDevice::~WaveOutDevice() { close(); }

bool WaveOutDevice::open() {
  if (out_) return true;
  if (!sound_ || !event_) return false;
  WAVEFORMATEX format{};
  format.wFormatTag = WAVE_FORMAT_PCM;
  format.nChannels = sound_->channels;
  format.nSamplesPerSec = sound_->sampleRate;
  format.wBitsPerSample = 16;
  format.nBlockAlign = static_cast<WORD>(2 * sound_->channels);
  format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
  HWAVEOUT out = nullptr;
  if (waveOutOpen(&out, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(event_.get()), 0,
                  CALLBACK_EVENT) != MMSYSERR_NOERROR) {
    return false;
  }
  out_ = out;
  return true;
}

void WaveOutDevice::cut() {
  waveOutReset(out_);
  if (written_) waveOutUnprepareHeader(out_, &header_, sizeof header_);
  written_ = false;
}

void WaveOutDevice::close() {
  if (!out_) return;
  cut();
  waveOutClose(out_);
  out_ = nullptr;
}

bool WaveOutDevice::prepare(std::shared_ptr<const sound::PcmSound> sound) {
  close();
  sound_ = std::move(sound);
  // Left open for the first knock: a device that has not played yet sleeps (measured: no
  // wake-ups), and the first opening after start-up is the slow one.
  return open();
}

bool WaveOutDevice::restart() {
  if (!sound_ || sound_->samples.empty() || !open()) return false;
  cut();  // a sound still playing stops here
  header_ = WAVEHDR{};
  header_.lpData = reinterpret_cast<LPSTR>(const_cast<int16_t*>(sound_->samples.data()));
  header_.dwBufferLength = static_cast<DWORD>(sound_->samples.size() * sizeof(int16_t));
  if (waveOutPrepareHeader(out_, &header_, sizeof header_) != MMSYSERR_NOERROR) return false;
  written_ = true;
  return waveOutWrite(out_, &header_, sizeof header_) == MMSYSERR_NOERROR;
}

void WaveOutDevice::release() {
  close();
  sound_.reset();
}

void WaveOutDevice::serviceEvent() {
  if (out_ && written_ && (header_.dwFlags & WHDR_DONE) && whenSilent_ == WhenSilent::Close) {
    close();  // the sound has ended: let the device sleep
  }
}

}  // namespace merit::win32
