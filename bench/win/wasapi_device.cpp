/*
 * Plays one sound through the default output in shared mode, topping up the stream's buffer on
 * each event. Preparing a sound drops the old stream and opens a new one, which also makes a copy
 * of the sound in the mix format. That copy outlives the stream, so reopening at the same rate and
 * channel count converts nothing. Restarting fills the buffer from frame zero and starts the
 * stream; the event must then be serviced on each signal until the last frame has played.
 */
#include "wasapi_device.h"

#include <windows.h>
#include <mmsystem.h>
#include <mmreg.h>
#include <msacm.h>
#include <audioclient.h>
#include <mmdeviceapi.h>

#include <algorithm>
#include <cstring>

namespace merit::win32 {
namespace {

// Clears the pointer after releasing, so closing twice or after a half-finished open does no harm.
template <typename T>
void releaseCom(T*& p) {
  if (p) p->Release();
  p = nullptr;
}

struct CoTaskFree {
  void operator()(void* p) const { CoTaskMemFree(p); }
};

enum class Sample { Float32, Int16, Int32, Unknown };

// The extensible format's sub-formats: the plain format tag in a fixed GUID.
bool isSubFormat(const GUID& g, WORD tag) {
  static constexpr uint8_t kTail[8] = {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
  return g.Data1 == tag && g.Data2 == 0x0000 && g.Data3 == 0x0010 &&
         std::memcmp(g.Data4, kTail, 8) == 0;
}

// A plain tag and an extensible sub-format lead to the same answer. Other layouts, such as 24-bit
// PCM, give Unknown, which makes open fail.
Sample sampleOf(const WAVEFORMATEX& f) {
  bool isFloat = f.wFormatTag == WAVE_FORMAT_IEEE_FLOAT;
  bool isPcm = f.wFormatTag == WAVE_FORMAT_PCM;
  // The 22 bytes are what the extensible structure adds to the plain one; with fewer, the cast
  // below would read past the format.
  if (f.wFormatTag == WAVE_FORMAT_EXTENSIBLE && f.cbSize >= 22) {
    const auto& x = reinterpret_cast<const WAVEFORMATEXTENSIBLE&>(f);
    isFloat = isSubFormat(x.SubFormat, WAVE_FORMAT_IEEE_FLOAT);
    isPcm = isSubFormat(x.SubFormat, WAVE_FORMAT_PCM);
  }
  if (isFloat && f.wBitsPerSample == 32) return Sample::Float32;
  if (isPcm && f.wBitsPerSample == 16) return Sample::Int16;
  if (isPcm && f.wBitsPerSample == 32) return Sample::Int32;
  return Sample::Unknown;
}

WAVEFORMATEX pcm16(uint32_t rate, uint16_t channels) {
  WAVEFORMATEX f{};
  f.wFormatTag = WAVE_FORMAT_PCM;
  f.nChannels = channels;
  f.nSamplesPerSec = rate;
  f.wBitsPerSample = 16;
  f.nBlockAlign = static_cast<WORD>(2 * channels);
  f.nAvgBytesPerSec = rate * f.nBlockAlign;
  return f;
}

// The system's PCM converter changes the rate and channel count in one pass.
bool resample(const sound::PcmSound& in, uint32_t rate, uint16_t channels,
              std::vector<int16_t>& out) {
  if (in.sampleRate == rate && in.channels == channels) {
    out = in.samples;
    return true;
  }
  WAVEFORMATEX from = pcm16(in.sampleRate, in.channels), to = pcm16(rate, channels);
  HACMSTREAM stream = nullptr;
  if (acmStreamOpen(&stream, nullptr, &from, &to, nullptr, 0, 0, ACM_STREAMOPENF_NONREALTIME) != 0) {
    return false;
  }
  const DWORD inBytes = static_cast<DWORD>(in.samples.size() * 2);
  DWORD outBytes = 0;
  bool ok = acmStreamSize(stream, inBytes, &outBytes, ACM_STREAMSIZEF_SOURCE) == 0;
  std::vector<int16_t> source(in.samples);
  // One sample more than the halved size, so an odd byte count still fits: 5 bytes give 3 samples,
  // 6 bytes.
  out.assign(outBytes / 2 + 1, 0);
  ACMSTREAMHEADER header{};
  header.cbStruct = sizeof header;
  header.pbSrc = reinterpret_cast<LPBYTE>(source.data());
  header.cbSrcLength = inBytes;
  header.pbDst = reinterpret_cast<LPBYTE>(out.data());
  header.cbDstLength = static_cast<DWORD>(out.size() * 2);
  ok = ok && acmStreamPrepareHeader(stream, &header, 0) == 0;
  if (ok) {
    ok = acmStreamConvert(stream, &header, ACM_STREAMCONVERTF_START | ACM_STREAMCONVERTF_END) == 0;
    // Keeps whole frames only: 7 samples in stereo become 6.
    out.resize(header.cbDstLengthUsed / 2 - (header.cbDstLengthUsed / 2) % channels);
    acmStreamUnprepareHeader(stream, &header, 0);
  }
  acmStreamClose(stream, 0);
  return ok;
}

}  // namespace

// The event resets itself when a wait is satisfied, and it is kept while streams come and go.
WasapiDevice::WasapiDevice(WhenSilent whenSilent)
    : whenSilent_(whenSilent), event_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}

// The COM interfaces must go before COM is shut down for the thread.
WasapiDevice::~WasapiDevice() {
  close();
  if (com_) CoUninitialize();
}

bool WasapiDevice::open() {
  if (client_) return true;
  if (!sound_ || !event_) return false;
  if (!com_) {
    const HRESULT hr = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    com_ = SUCCEEDED(hr);
    // A changed-mode error means the thread already runs COM in another apartment: it can be used,
    // but that initialisation is not ours to undo, so com_ stays false.
    if (!com_ && hr != RPC_E_CHANGED_MODE) return false;
  }
  IMMDeviceEnumerator* devices = nullptr;
  IMMDevice* device = nullptr;
  bool ok = SUCCEEDED(CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL,
                                       __uuidof(IMMDeviceEnumerator),
                                       reinterpret_cast<void**>(&devices))) &&
            SUCCEEDED(devices->GetDefaultAudioEndpoint(eRender, eConsole, &device)) &&
            SUCCEEDED(device->Activate(__uuidof(IAudioClient), CLSCTX_ALL, nullptr,
                                       reinterpret_cast<void**>(&client_)));
  releaseCom(device);
  releaseCom(devices);
  WAVEFORMATEX* mixRaw = nullptr;
  ok = ok && SUCCEEDED(client_->GetMixFormat(&mixRaw));
  std::unique_ptr<WAVEFORMATEX, CoTaskFree> mix(mixRaw);
  const Sample sample = ok ? sampleOf(*mix) : Sample::Unknown;
  ok = ok && sample != Sample::Unknown;
  if (ok) {
    // Rate and channels packed in one number: 48000 Hz stereo gives 48000 * 256 + 2 = 12288002.
    const uint32_t key = mix->nSamplesPerSec << 8 | mix->nChannels;
    if (convertedFor_ != key || converted_.empty()) {
      std::vector<int16_t> samples;
      ok = resample(*sound_, mix->nSamplesPerSec, mix->nChannels, samples);
      const size_t width = mix->wBitsPerSample / 8;
      converted_.assign(samples.size() * width, 0);
      for (size_t i = 0; ok && i < samples.size(); ++i) {
        uint8_t* at = converted_.data() + i * width;
        if (sample == Sample::Float32) {
          const float v = static_cast<float>(samples[i]) / 32768.0f;
          std::memcpy(at, &v, 4);
        } else if (sample == Sample::Int32) {
          // Scales to the full 32-bit range without overflow: -32768 gives exactly the lowest
          // value.
          const int32_t v = static_cast<int32_t>(samples[i]) * 65536;
          std::memcpy(at, &v, 4);
        } else {
          std::memcpy(at, &samples[i], 2);
        }
      }
      convertedFor_ = ok ? key : 0;
    }
  }
  ok = ok && SUCCEEDED(client_->Initialize(AUDCLNT_SHAREMODE_SHARED,
                                           AUDCLNT_STREAMFLAGS_EVENTCALLBACK, 0, 0, mix.get(),
                                           nullptr)) &&
       SUCCEEDED(client_->SetEventHandle(event_.get())) &&
       SUCCEEDED(client_->GetBufferSize(&bufferFrames_)) &&
       SUCCEEDED(client_->GetService(__uuidof(IAudioRenderClient),
                                     reinterpret_cast<void**>(&render_)));
  // This also drops a client that was activated but not set up, as a non-null client_ would make
  // the next open return true at once.
  if (!ok) {
    close();
    return false;
  }
  frameBytes_ = mix->nBlockAlign;
  return true;
}

void WasapiDevice::close() {
  if (client_) client_->Stop();
  releaseCom(render_);
  releaseCom(client_);
  playing_ = false;
}

bool WasapiDevice::prepare(std::shared_ptr<const sound::PcmSound> sound) {
  close();
  sound_ = std::move(sound);
  // convertedFor_ names only the format, not the sound, so the old copy must go.
  converted_.clear();
  convertedFor_ = 0;
  return open();
}

void WasapiDevice::feed() {
  const size_t total = converted_.size() / frameBytes_;
  UINT32 padding = 0;
  if (FAILED(client_->GetCurrentPadding(&padding))) return;
  // The min keeps the unsigned subtraction from wrapping. With a 1000-frame buffer, 400 waiting
  // and 250 left to write, room is 600 and n is 250.
  const size_t room = bufferFrames_ - std::min(padding, bufferFrames_);
  const UINT32 n = static_cast<UINT32>(std::min(room, total - position_));
  BYTE* data = nullptr;
  if (n == 0 || FAILED(render_->GetBuffer(n, &data))) return;
  std::memcpy(data, converted_.data() + position_ * frameBytes_, size_t{n} * frameBytes_);
  render_->ReleaseBuffer(n, 0);
  position_ += n;
}

bool WasapiDevice::restart() {
  if (!sound_ || !open() || converted_.empty()) return false;
  // Reset fails on a running stream, so Stop comes first; feeding before Start gives the stream
  // sound from its first period.
  client_->Stop();
  client_->Reset();
  position_ = 0;
  feed();
  playing_ = SUCCEEDED(client_->Start());
  return playing_;
}

void WasapiDevice::release() {
  close();
  sound_.reset();
  converted_.clear();
  convertedFor_ = 0;
}

void WasapiDevice::serviceEvent() {
  if (!playing_ || !client_) return;
  feed();
  // Written is not yet heard: the stream keeps running until the padding falls to zero, else the
  // sound's tail would be cut off.
  if (position_ * frameBytes_ < converted_.size()) return;
  UINT32 padding = 0;
  if (SUCCEEDED(client_->GetCurrentPadding(&padding)) && padding > 0) return;
  // The sound has ended.
  client_->Stop();
  playing_ = false;
  if (whenSilent_ == WhenSilent::Close) close();
}

}  // namespace merit::win32
