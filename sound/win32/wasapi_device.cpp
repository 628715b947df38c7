#include "wasapi_device.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "pcm16_format.h"

namespace sound::win32 {
namespace {

constexpr REFERENCE_TIME kPlainBuffer = 200 * 10000;  // 200 ms, in 100-ns units

// Which stream an opening made, for whoever reads the debug output.
void tellStream(bool lowLatency, uint32_t frames, const sound::PcmFormat& format) {
  const std::wstring text =
      std::wstring(L"Sandalby sound: WASAPI ") +
      (lowLatency ? L"IAudioClient3 at the engine's smallest period" : L"shared stream") +
      L", " + std::to_wstring(frames) + L" frames at " + std::to_wstring(format.sampleRate) +
      L" Hz\n";
  OutputDebugStringW(text.c_str());
}

}  // namespace

WasapiDevice::WasapiDevice(HANDLE event, std::unique_ptr<AudioEndpoints> endpoints)
    : event_(event), endpoints_(std::move(endpoints)), watch_(event) {}

WasapiDevice::~WasapiDevice() {
  close();
  if (watched_) enumerator_->UnregisterEndpointNotificationCallback(&watch_);
}

HRESULT WasapiDevice::activate(winapi::ComPtr<IAudioClient>& client) {
  winapi::ComPtr<IMMDevice> device;
  HRESULT hr = enumerator_->GetDefaultAudioEndpoint(eRender, eConsole, device.put());
  if (SUCCEEDED(hr)) hr = device->Activate(__uuidof(IAudioClient), CLSCTX_ALL, nullptr,
                                           client.putVoid());
  return hr;
}

HRESULT WasapiDevice::openStream(const sound::PcmFormat& format) {
  if (!enumerator_) {
    const HRESULT made = endpoints_->enumerator(enumerator_);
    if (FAILED(made)) return made;
    if (!enumerator_) return E_POINTER;
    // Heard from now on, open or not: a change while the device rests still matters to
    // the next knock.
    watched_ = SUCCEEDED(enumerator_->RegisterEndpointNotificationCallback(&watch_));
  }
  watch_.forget();  // this opening takes the default output as it is now
  HRESULT hr = activate(client_);
  if (FAILED(hr)) return hr;
  WAVEFORMATEX wave = pcm16Format(format);
  lowLatency_ = false;
  if (const auto client3 = client_.as<IAudioClient3>()) {
    UINT32 standard = 0, fundamental = 0, smallest = 0, largest = 0;
    lowLatency_ =
        SUCCEEDED(client3->GetSharedModeEnginePeriod(&wave, &standard, &fundamental, &smallest,
                                                     &largest)) &&
        SUCCEEDED(client3->InitializeSharedAudioStream(AUDCLNT_STREAMFLAGS_EVENTCALLBACK,
                                                       smallest, &wave, nullptr));
    // A client that failed to initialise is not tried again.
    if (!lowLatency_ && FAILED(hr = activate(client_))) return hr;
  }
  if (!lowLatency_) {
    hr = client_->Initialize(AUDCLNT_SHAREMODE_SHARED,
                             AUDCLNT_STREAMFLAGS_EVENTCALLBACK |
                                 AUDCLNT_STREAMFLAGS_AUTOCONVERTPCM |
                                 AUDCLNT_STREAMFLAGS_SRC_DEFAULT_QUALITY,
                             kPlainBuffer, 0, &wave, nullptr);
    if (FAILED(hr)) return hr;
  }
  UINT32 frames = 0;
  if (FAILED(hr = client_->SetEventHandle(event_)) || FAILED(hr = client_->GetBufferSize(&frames)) ||
      FAILED(hr = client_->GetService(__uuidof(IAudioRenderClient), render_.putVoid()))) {
    return hr;
  }
  bufferFrames_ = frames;
  tellStream(lowLatency_, frames, format);
  return S_OK;
}

bool WasapiDevice::open(const sound::PcmFormat& format) {
  if (client_ && format_ == format) return true;
  close();
  openResult_ = event_ ? openStream(format) : E_HANDLE;
  if (FAILED(openResult_)) {
    close();
    return false;
  }
  format_ = format;
  return true;
}

void WasapiDevice::cut() {
  if (!client_) return;
  if (started_) client_->Stop();
  client_->Reset();
  started_ = false;
}

std::optional<size_t> WasapiDevice::write(const int16_t* samples, size_t frames) {
  if (!client_) return std::nullopt;
  UINT32 padding = 0;
  if (FAILED(client_->GetCurrentPadding(&padding))) return std::nullopt;
  const UINT32 n = static_cast<UINT32>(
      std::min<size_t>(frames, bufferFrames_ - std::min(padding, bufferFrames_)));
  if (n == 0) return 0;
  BYTE* data = nullptr;
  if (FAILED(render_->GetBuffer(n, &data))) return std::nullopt;
  std::memcpy(data, samples, size_t{n} * format_.channels * sizeof(int16_t));
  if (FAILED(render_->ReleaseBuffer(n, 0))) return std::nullopt;
  if (!started_) {
    if (FAILED(client_->Start())) return std::nullopt;
    started_ = true;
  }
  return n;
}

bool WasapiDevice::playing() {
  UINT32 padding = 0;
  return started_ && SUCCEEDED(client_->GetCurrentPadding(&padding)) && padding > 0;
}

void WasapiDevice::close() {
  if (client_ && started_) client_->Stop();
  started_ = false;
  lowLatency_ = false;
  render_.reset();
  client_.reset();
  format_ = {};
}

}  // namespace sound::win32
