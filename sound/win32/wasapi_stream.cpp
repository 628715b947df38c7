/*
 * Opens a shared-mode render stream by trying up to three ways of initialising a client, then
 * moves 16-bit samples into it, converting them where the engine's own format is used. open()
 * activates a client, lets initialize() settle the format and period, and then attaches the event,
 * the render service and the session watch. The first write() starts playback and stop() returns
 * the stream to its unstarted state, so the same client serves sound after sound. converted_
 * carries the choice made in initialize() to each write().
 */
#include "wasapi_stream.h"

#include <cstring>

#include "pcm16_format.h"

namespace sound::win32 {
namespace {

constexpr REFERENCE_TIME kPlainBuffer = 200 * 10000;  // 200 ms, in 100-ns units

// The extensible form's float sample type (ksmedia.h's KSDATAFORMAT_SUBTYPE_IEEE_FLOAT).
constexpr GUID kFloatSubtype = {0x00000003, 0x0000, 0x0010,
                                {0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};

// The engine's format as this stream converts to it: 16-bit PCM or 32-bit float.
std::optional<sound::StreamSamples> samplesOf(const WAVEFORMATEX& f) {
  bool isFloat = f.wFormatTag == WAVE_FORMAT_IEEE_FLOAT;
  // SubFormat lies beyond the basic structure, so it is read only when cbSize says the extension
  // is really there. An extensible format that is not float still passes below as PCM if it has 16
  // bits; 24-bit samples give nothing.
  if (f.wFormatTag == WAVE_FORMAT_EXTENSIBLE &&
      f.cbSize >= sizeof(WAVEFORMATEXTENSIBLE) - sizeof(WAVEFORMATEX)) {
    isFloat = reinterpret_cast<const WAVEFORMATEXTENSIBLE&>(f).SubFormat == kFloatSubtype;
  }
  if (f.nChannels == 0 || f.wBitsPerSample != (isFloat ? 32 : 16)) return std::nullopt;
  return sound::StreamSamples{f.nChannels, isFloat};
}

}  // namespace

HRESULT WasapiStream::open(const Activate& activate, const std::function<void(void*)>& freeFormat,
                           const sound::PcmFormat& format, HANDLE event, Options& options) {
  // Starts from a clean state. A failure further down can leave client_ held, and isOpen() would
  // then report true, so the caller closes after a failed opening, as WasapiDevice::openAnew does.
  close();
  HRESULT hr = activate(client_);
  if (FAILED(hr)) return hr;
  WAVEFORMATEX* mix = nullptr;
  if (FAILED(hr = client_->GetMixFormat(&mix))) return hr;
  hr = initialize(activate, mix, format, options);
  // Freed whether or not initialize() succeeded; by now converted_ holds by value what later
  // writes need from it.
  freeFormat(mix);
  if (FAILED(hr)) return hr;
  UINT32 frames = 0;
  // This order matters: the client must be initialised before it can give its buffer size or
  // services, and an event-driven stream needs its event handle before it starts.
  if (FAILED(hr = client_->SetEventHandle(event)) || FAILED(hr = client_->GetBufferSize(&frames)) ||
      FAILED(hr = client_->GetService(__uuidof(IAudioRenderClient), render_.putVoid()))) {
    return hr;
  }
  bufferFrames_ = frames;
  format_ = format;
  watchSession(event);
  return S_OK;
}

HRESULT WasapiStream::initialize(const Activate& activate, const WAVEFORMATEX* mix,
                                 const sound::PcmFormat& format, Options& options) {
  const std::optional<sound::StreamSamples> mixSamples = samplesOf(*mix);
  // The engine's own format is open to us where only the sample type and channels differ.
  const bool mixReachable = mixSamples && mix->nSamplesPerSec == format.sampleRate;
  converted_.reset();
  lowLatency_ = false;
  HRESULT hr = S_OK;
  if (options.smallestPeriod && mixReachable && !options.enginePeriodRefused) {
    if (const auto client3 = client_.as<IAudioClient3>()) {
      UINT32 standard = 0, fundamental = 0, smallest = 0, largest = 0;
      lowLatency_ =
          SUCCEEDED(client3->GetSharedModeEnginePeriod(mix, &standard, &fundamental, &smallest,
                                                       &largest)) &&
          SUCCEEDED(client3->InitializeSharedAudioStream(AUDCLNT_STREAMFLAGS_EVENTCALLBACK,
                                                         smallest, mix, nullptr));
      if (lowLatency_) {
        converted_ = mixSamples;
        return S_OK;
      }
      // Reported through the caller's options so that the refusal outlives this stream. It is set
      // before the new activation, and so is kept even if that fails.
      options.enginePeriodRefused = true;
      if (FAILED(hr = activate(client_))) return hr;  // a client that failed is not tried again
    }
  }
  const WAVEFORMATEX wave = pcm16Format(format);
  hr = client_->Initialize(AUDCLNT_SHAREMODE_SHARED,
                           AUDCLNT_STREAMFLAGS_EVENTCALLBACK | AUDCLNT_STREAMFLAGS_AUTOCONVERTPCM |
                               AUDCLNT_STREAMFLAGS_SRC_DEFAULT_QUALITY,
                           kPlainBuffer, 0, &wave, nullptr);
  // Success and other errors end here. Only an unsupported format leads to a second plain attempt,
  // and only when the samples can be converted to the mix format.
  if (hr != AUDCLNT_E_UNSUPPORTED_FORMAT || !mixReachable) return hr;
  // The engine will not convert: given its own format, converted here.
  if (FAILED(hr = activate(client_))) return hr;
  hr = client_->Initialize(AUDCLNT_SHAREMODE_SHARED, AUDCLNT_STREAMFLAGS_EVENTCALLBACK,
                           kPlainBuffer, 0, mix, nullptr);
  if (SUCCEEDED(hr)) converted_ = mixSamples;
  return hr;
}

void WasapiStream::watchSession(HANDLE event) {
  // Without a session to watch, a dead stream is still found by the player's deadline.
  if (FAILED(client_->GetService(__uuidof(IAudioSessionControl), session_.putVoid()))) {
    session_.reset();
    return;
  }
  watch_ = winapi::ComPtr<SessionWatch>::adopt(new SessionWatch(event));
  // Both pointers are dropped on failure, so that close() does not unregister a watch that was
  // never registered.
  if (FAILED(session_->RegisterAudioSessionNotification(watch_.get()))) {
    watch_.reset();
    session_.reset();
  }
}

void WasapiStream::close() {
  // Works on a partly opened stream too, since each step checks what exists. The watch is
  // unregistered while the session and the watch are both still held.
  if (client_ && started_) client_->Stop();
  if (session_ && watch_) session_->UnregisterAudioSessionNotification(watch_.get());
  watch_.reset();
  session_.reset();
  render_.reset();
  client_.reset();
  converted_.reset();
  started_ = false;
  lowLatency_ = false;
  bufferFrames_ = 0;
  format_ = {};
}

std::optional<uint32_t> WasapiStream::padding() {
  UINT32 frames = 0;
  if (!client_ || (watch_ && watch_->disconnected()) ||
      FAILED(client_->GetCurrentPadding(&frames))) {
    return std::nullopt;
  }
  // Capped so that callers can subtract it from bufferFrames() without wrapping below zero.
  return std::min(frames, bufferFrames_);
}

bool WasapiStream::write(const int16_t* samples, uint32_t frames) {
  BYTE* data = nullptr;
  if (FAILED(render_->GetBuffer(frames, &data))) return false;
  if (converted_) {
    sound::toStreamSamples(samples, frames, format_.channels, *converted_, data);
  } else {
    // A frame is one sample for each channel: 480 stereo frames are 480 * 2 * 2 = 1920 bytes.
    std::memcpy(data, samples, size_t{frames} * format_.channels * sizeof(int16_t));
  }
  if (FAILED(render_->ReleaseBuffer(frames, 0))) return false;
  // Started only after the first samples are in the buffer, so playback does not begin on an empty
  // one. After stop(), the next write comes through here again.
  if (!started_) {
    if (FAILED(client_->Start())) return false;
    started_ = true;
  }
  return true;
}

void WasapiStream::stop() {
  if (!client_) return;
  if (started_) client_->Stop();
  // Reset discards the queued frames, and WASAPI accepts it only on a stopped stream, hence the
  // Stop before it.
  client_->Reset();
  started_ = false;
}

}  // namespace sound::win32
