// A WASAPI of our own for the sound device's probe: an endpoint enumerator, endpoints,
// their audio clients (IAudioClient3 where the endpoint offers it), render clients and
// session controls, on a clock of the probe's that only moves when it is told to. Each
// started stream takes one period of frames at each of its engine's ticks and signals its
// event; what it takes is what is heard. The sound written is told by its samples: frame i
// of the probe's sound is (1000 + i % 30000, 1000 + i / 30000), so every write says where
// in the sound it is, whatever sample type the stream was opened in.
//
// It is no kinder than Windows: an engine mixes in 32-bit float at 48 kHz unless an
// endpoint says otherwise, and takes another format only converted (AUTOCONVERTPCM, where
// the endpoint honours it); an invalidated stream (unplugged, disconnected) takes nothing,
// stops signalling its event and fails every call with AUDCLNT_E_DEVICE_INVALIDATED; the
// system's notifications (a new default output, a session disconnected) come on a thread
// of the fake's, and may come at awkward moments: inside Initialize, or between
// GetCurrentPadding and GetBuffer.
#pragma once

#include <windows.h>
#include <audioclient.h>
#include <audiopolicy.h>
#include <mmdeviceapi.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "audio_endpoints.h"

namespace fake {

constexpr uint32_t kRate = 48000;
constexpr uint16_t kChannels = 2;

inline int16_t leftOf(size_t frame) { return static_cast<int16_t>(1000 + frame % 30000); }
inline int16_t rightOf(size_t frame) { return static_cast<int16_t>(1000 + frame / 30000); }
inline size_t frameOf(int16_t left, int16_t right) {
  return size_t(right - 1000) * 30000 + size_t(left - 1000);
}

// What an engine mixes in.
struct MixFormat {
  uint32_t rate = kRate;
  uint16_t channels = kChannels;
  bool isFloat = true;  // 32-bit float; else 16-bit PCM
};

struct Endpoint {
  std::wstring id;
  bool client3;           // offers IAudioClient3
  uint32_t periodFrames;  // its engine's smallest period (IAudioClient3) or its period
  MixFormat mix = {};
  bool convertsPcm = true;  // honours AUTOCONVERTPCM (else: the mix format only)
  // What GetSharedModeEnginePeriod says in the mix format (a driver that offers
  // IAudioClient3 and no period of its own: AUDCLNT_E_UNSUPPORTED_FORMAT).
  HRESULT enginePeriod = S_OK;
};

// What one stream was given since it was made or last reset: frames of the sound from
// `first` on, in order unless `gaps`.
struct Segment {
  int endpoint = 0;
  size_t first = 0, frames = 0, heard = 0;
  int gaps = 0;
  uint64_t startWrite = 0;  // the engine's write count when it began
  uint64_t startUs = 0;     // the fake's time of its first frame
  size_t end() const { return first + frames; }
};

class Client;

class Engine {
 public:
  uint64_t nowUs = 0;
  std::vector<Endpoint> endpoints;
  int defaultEndpoint = 0;  // -1: no output at all (E_NOTFOUND)
  int failingOpens = 0;     // the next activations that fail with this result
  HRESULT openFailure = S_OK;
  size_t soundFrames = 0;   // the sound the probe plays, for "more to come"
  // While a sound with more to come plays: the lowest queue seen at a tick, and the ticks
  // that found less than a period queued.
  uint32_t minDepth = UINT32_MAX;
  int dryTicks = 0;
  uint64_t writes = 0;
  std::vector<Segment> segments;  // of every stream, in the order they began
  std::vector<Client*> clients;  // alive
  IMMNotificationClient* listener = nullptr;
  // Real time of the first write after markKnock(), in microseconds.
  double firstSampleUs = -1;
  // Run once, on the notification thread, at the next Initialize (or
  // InitializeSharedAudioStream) / at the next GetBuffer that follows GetCurrentPadding.
  std::function<void()> duringInitialize, betweenPaddingAndBuffer;
  int engineAsked = 0;  // calls of GetSharedModeEnginePeriod

  void advance(uint64_t us);
  // The next moment a started stream ticks; UINT64_MAX: none.
  uint64_t nextTick() const;
  // As the system does, on a thread of its own (this call waits for it).
  void setDefault(int endpoint);
  // Every stream of the endpoint dies (its driver restarted, its format changed): silent,
  // no more events, every call failing, and nobody told.
  void invalidate(int endpoint);
  // The same, and each stream's session hears OnSessionDisconnected(reason).
  void disconnect(int endpoint, AudioSessionDisconnectReason reason);
  void markKnock();
  void noteWrite(double atUs);
  // Runs `call` on a thread of the fake's and waits for it: where the system calls back.
  static void onAnotherThread(const std::function<void()>& call);

 private:
  LARGE_INTEGER knockAt_{};
  bool awaitingFirst_ = false;
};

// The fake's enumerator, through the device's one way to the platform's objects.
class FakeEndpoints final : public sound::win32::AudioEndpoints {
 public:
  explicit FakeEndpoints(Engine& engine) : engine_(engine) {}
  HRESULT enumerator(winapi::ComPtr<IMMDeviceEnumerator>& out) override;
  void freeTaskMemory(void* memory) override { CoTaskMemFree(memory); }

 private:
  Engine& engine_;
};

// One interface of the fake's, counted: it answers for that interface and IUnknown.
template <class Interface>
class Counted : public Interface {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (iid == __uuidof(IUnknown) || iid == __uuidof(Interface)) {
      AddRef();
      *object = static_cast<Interface*>(this);
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }
  virtual ~Counted() = default;

 private:
  ULONG refs_ = 1;
};

class Client final : public Counted<IAudioClient3> {
 public:
  Client(Engine& engine, int endpoint);
  ~Client() override;

  const Endpoint& endpoint() const { return engine_.endpoints[size_t(endpoint_)]; }
  int endpointIndex() const { return endpoint_; }
  bool invalidated = false;
  bool lowLatency = false;
  uint32_t periodFrames = 0, bufferFrames = 0, queued = 0;
  bool started = false;
  bool paddingAsked = false;  // since the last GetBuffer
  uint64_t nextTickUs = 0;
  // The stream's format: its channels and whether its samples are float.
  uint16_t channels = 0;
  bool isFloat = false;
  IAudioSessionEvents* sessionEvents = nullptr;  // held

  void tick();
  HRESULT take(const BYTE* data, UINT32 frames);
  bool ticking() const { return started && !invalidated; }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  HRESULT STDMETHODCALLTYPE Initialize(AUDCLNT_SHAREMODE, DWORD flags, REFERENCE_TIME duration,
                                       REFERENCE_TIME, const WAVEFORMATEX* format,
                                       LPCGUID) override;
  HRESULT STDMETHODCALLTYPE GetBufferSize(UINT32* frames) override;
  HRESULT STDMETHODCALLTYPE GetStreamLatency(REFERENCE_TIME*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetCurrentPadding(UINT32* frames) override;
  HRESULT STDMETHODCALLTYPE IsFormatSupported(AUDCLNT_SHAREMODE, const WAVEFORMATEX* format,
                                              WAVEFORMATEX** closest) override;
  HRESULT STDMETHODCALLTYPE GetMixFormat(WAVEFORMATEX** format) override;
  HRESULT STDMETHODCALLTYPE GetDevicePeriod(REFERENCE_TIME*, REFERENCE_TIME*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Start() override;
  HRESULT STDMETHODCALLTYPE Stop() override;
  HRESULT STDMETHODCALLTYPE Reset() override;
  HRESULT STDMETHODCALLTYPE SetEventHandle(HANDLE event) override;
  HRESULT STDMETHODCALLTYPE GetService(REFIID iid, void** object) override;
  HRESULT STDMETHODCALLTYPE IsOffloadCapable(AUDIO_STREAM_CATEGORY, WINBOOL*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE SetClientProperties(const AudioClientProperties*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetBufferSizeLimits(const WAVEFORMATEX*, WINBOOL, REFERENCE_TIME*,
                                                REFERENCE_TIME*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetSharedModeEnginePeriod(const WAVEFORMATEX* format,
                                                      UINT32* standard, UINT32* fundamental,
                                                      UINT32* smallest,
                                                      UINT32* largest) override;
  HRESULT STDMETHODCALLTYPE GetCurrentSharedModeEnginePeriod(WAVEFORMATEX**,
                                                             UINT32*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE InitializeSharedAudioStream(DWORD flags, UINT32 period,
                                                        const WAVEFORMATEX* format,
                                                        LPCGUID) override;

 private:
  HRESULT usable() const;
  bool isMixFormat(const WAVEFORMATEX* f) const;
  void takeFormat(const WAVEFORMATEX* f);
  void awkwardMoment(std::function<void()>& call);
  Segment& segment() { return engine_.segments[segment_]; }
  void beginSegment();
  Engine& engine_;
  size_t segment_ = 0;
  int endpoint_;
  bool initialized_ = false;
  HANDLE event_ = nullptr;
};

}  // namespace fake
