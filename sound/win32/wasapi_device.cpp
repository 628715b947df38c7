#include "wasapi_device.h"

#include <windows.h>
#include <audioclient.h>
#include <mmdeviceapi.h>

#include <algorithm>
#include <cstring>

#include "pcm16_format.h"

namespace sound::win32 {
namespace {

// ole32 is loaded only when WASAPI is used (never under Wine, where waveOut plays): the
// program at start-up does not pay for it.
struct Com {
  decltype(&CoInitializeEx) initialize = nullptr;
  decltype(&CoUninitialize) uninitialize = nullptr;
  decltype(&CoCreateInstance) createInstance = nullptr;
  static const Com& get() {
    static const Com com = [] {
      Com c;
      if (HMODULE ole = LoadLibraryW(L"ole32.dll")) {
        c.initialize = reinterpret_cast<decltype(&CoInitializeEx)>(
            reinterpret_cast<void*>(GetProcAddress(ole, "CoInitializeEx")));
        c.uninitialize = reinterpret_cast<decltype(&CoUninitialize)>(
            reinterpret_cast<void*>(GetProcAddress(ole, "CoUninitialize")));
        c.createInstance = reinterpret_cast<decltype(&CoCreateInstance)>(
            reinterpret_cast<void*>(GetProcAddress(ole, "CoCreateInstance")));
      }
      if (!c.initialize || !c.uninitialize || !c.createInstance) c = Com{};
      return c;
    }();
    return com;
  }
  bool there() const { return initialize != nullptr; }
};

template <typename T>
void releaseCom(T*& p) {
  if (p) p->Release();
  p = nullptr;
}

constexpr REFERENCE_TIME kPlainBuffer = 200 * 10000;  // 200 ms, in 100-ns units

// A client of the default output device's engine; nothing when there is none.
IAudioClient* defaultClient() {
  IMMDeviceEnumerator* devices = nullptr;
  IMMDevice* device = nullptr;
  IAudioClient* client = nullptr;
  if (SUCCEEDED(Com::get().createInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL,
                                 __uuidof(IMMDeviceEnumerator),
                                 reinterpret_cast<void**>(&devices))) &&
      SUCCEEDED(devices->GetDefaultAudioEndpoint(eRender, eConsole, &device))) {
    if (FAILED(device->Activate(__uuidof(IAudioClient), CLSCTX_ALL, nullptr,
                                reinterpret_cast<void**>(&client)))) {
      client = nullptr;
    }
  }
  releaseCom(device);
  releaseCom(devices);
  return client;
}

}  // namespace

bool WasapiDevice::initialize(const sound::PcmFormat& format) {
  client_ = defaultClient();
  if (!client_) return false;
  WAVEFORMATEX wave = pcm16Format(format);
  bool initialized = false;
  IAudioClient3* client3 = nullptr;
  if (SUCCEEDED(client_->QueryInterface(__uuidof(IAudioClient3),
                                        reinterpret_cast<void**>(&client3)))) {
    UINT32 standard = 0, fundamental = 0, smallest = 0, largest = 0;
    initialized =
        SUCCEEDED(client3->GetSharedModeEnginePeriod(&wave, &standard, &fundamental, &smallest,
                                                     &largest)) &&
        SUCCEEDED(client3->InitializeSharedAudioStream(AUDCLNT_STREAMFLAGS_EVENTCALLBACK,
                                                       smallest, &wave, nullptr));
    releaseCom(client3);
    if (!initialized) {  // a client that failed to initialise is not tried again
      releaseCom(client_);
      client_ = defaultClient();
      if (!client_) return false;
    }
  }
  if (!initialized) {
    initialized = SUCCEEDED(client_->Initialize(
        AUDCLNT_SHAREMODE_SHARED,
        AUDCLNT_STREAMFLAGS_EVENTCALLBACK | AUDCLNT_STREAMFLAGS_AUTOCONVERTPCM |
            AUDCLNT_STREAMFLAGS_SRC_DEFAULT_QUALITY,
        kPlainBuffer, 0, &wave, nullptr));
  }
  UINT32 frames = 0;
  const bool ok = initialized && SUCCEEDED(client_->SetEventHandle(event_)) &&
                  SUCCEEDED(client_->GetBufferSize(&frames)) &&
                  SUCCEEDED(client_->GetService(__uuidof(IAudioRenderClient),
                                                reinterpret_cast<void**>(&render_)));
  bufferFrames_ = frames;
  return ok;
}

bool WasapiDevice::open(const sound::PcmFormat& format) {
  if (client_ && format_ == format) return true;
  close();
  if (!event_ || !Com::get().there()) return false;
  const HRESULT com = Com::get().initialize(nullptr, COINIT_MULTITHREADED);
  if (FAILED(com) && com != RPC_E_CHANGED_MODE) return false;
  if (SUCCEEDED(com)) comThread_ = GetCurrentThreadId();
  if (!initialize(format)) {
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
  releaseCom(render_);
  releaseCom(client_);
  // COM is left as it was on the thread that opened the stream.
  if (comThread_ && comThread_ == GetCurrentThreadId()) Com::get().uninitialize();
  comThread_ = 0;
}

}  // namespace sound::win32
