/*
 * Plays the part of the system's audio stack in memory: the enumerator hands out a device, the
 * device a client, the client a render object, and all of them work on one shared Engine that has
 * to outlive them. Samples go from the render object's scratch buffer into Client::take(), which
 * records where in the sound they lie, and leave the queue in Client::tick(), which runs only from
 * Engine::advance(). A client must be initialized before it can be started, filled or asked for
 * its render object. Nothing here takes a lock.
 */
#include "fake_wasapi.h"

#include <algorithm>
#include <cstring>

namespace fake {
namespace {

bool isMixFormat(const WAVEFORMATEX* f) {
  return f && f->wFormatTag == WAVE_FORMAT_PCM && f->nChannels == kChannels &&
         f->nSamplesPerSec == kRate && f->wBitsPerSample == 16;
}

// Multiplies before dividing so that short periods keep their length, and rounds down: 480 frames
// give 10000 us, 128 give 2666.
uint64_t framesToUs(uint64_t frames) { return frames * 1000000 / kRate; }

// Real time from the performance counter, unrelated to the simulated nowUs.
double realUs() {
  LARGE_INTEGER now{}, frequency{};
  QueryPerformanceCounter(&now);
  QueryPerformanceFrequency(&frequency);
  return double(now.QuadPart) * 1e6 / double(frequency.QuadPart);
}

// Holds a reference on its client, so the client outlives the last render object even when the
// caller releases it first.
class Render final : public Counted<IAudioRenderClient> {
 public:
  explicit Render(Client* client) : client_(client) { client_->AddRef(); }
  ~Render() override { client_->Release(); }
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (iid == __uuidof(IUnknown) || iid == __uuidof(IAudioRenderClient)) {
      AddRef();
      *object = static_cast<IAudioRenderClient*>(this);
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  HRESULT STDMETHODCALLTYPE GetBuffer(UINT32 frames, BYTE** data) override {
    if (client_->invalidated) return AUDCLNT_E_DEVICE_INVALIDATED;
    // The subtraction cannot wrap, because take() never lets the queue grow past the buffer. With
    // 960 frames of room and 480 queued, up to 480 are granted.
    if (frames > client_->bufferFrames - client_->queued) return AUDCLNT_E_BUFFER_TOO_LARGE;
    // Zeros are not valid positions in the sound, so a run of frames the caller leaves unwritten
    // shows up as gaps in take().
    scratch_.assign(size_t{frames} * kChannels, 0);
    *data = reinterpret_cast<BYTE*>(scratch_.data());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE ReleaseBuffer(UINT32 frames, DWORD) override {
    if (client_->invalidated) return AUDCLNT_E_DEVICE_INVALIDATED;
    return client_->take(scratch_.data(), frames);
  }

 private:
  Client* client_;
  std::vector<int16_t> scratch_;
};

class Device final : public Counted<IMMDevice> {
 public:
  Device(Engine& engine, int endpoint) : engine_(engine), endpoint_(endpoint) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (iid == __uuidof(IUnknown) || iid == __uuidof(IMMDevice)) {
      AddRef();
      *object = static_cast<IMMDevice*>(this);
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  HRESULT STDMETHODCALLTYPE Activate(REFIID iid, DWORD, PROPVARIANT*, void** object) override {
    *object = nullptr;
    if (iid != __uuidof(IAudioClient)) return E_NOINTERFACE;
    // Each failing activation uses up one of the count: with 2 set, two calls return openFailure
    // and the third makes a client.
    if (engine_.failingOpens > 0) {
      --engine_.failingOpens;
      return engine_.openFailure;
    }
    *object = static_cast<IAudioClient*>(new Client(engine_, endpoint_));
    // Counted starts at one reference, and that one passes to the caller, hence no AddRef here.
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE OpenPropertyStore(DWORD, IPropertyStore**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetId(LPWSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetState(DWORD* state) override {
    *state = DEVICE_STATE_ACTIVE;
    return S_OK;
  }

 private:
  Engine& engine_;
  int endpoint_;
};

class Enumerator final : public Counted<IMMDeviceEnumerator> {
 public:
  explicit Enumerator(Engine& engine) : engine_(engine) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (iid == __uuidof(IUnknown) || iid == __uuidof(IMMDeviceEnumerator)) {
      AddRef();
      *object = static_cast<IMMDeviceEnumerator*>(this);
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  HRESULT STDMETHODCALLTYPE EnumAudioEndpoints(EDataFlow, DWORD, IMMDeviceCollection**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetDefaultAudioEndpoint(EDataFlow flow, ERole,
                                                    IMMDevice** device) override {
    *device = nullptr;
    if (flow != eRender || engine_.defaultEndpoint < 0) return E_NOTFOUND;
    *device = new Device(engine_, engine_.defaultEndpoint);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDevice(LPCWSTR, IMMDevice**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE RegisterEndpointNotificationCallback(
      IMMNotificationClient* client) override {
    // There is a single slot, held without a reference: a later registration replaces the earlier
    // one, and the client must unregister before it goes away.
    engine_.listener = client;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE UnregisterEndpointNotificationCallback(
      IMMNotificationClient* client) override {
    if (engine_.listener == client) engine_.listener = nullptr;
    return S_OK;
  }

 private:
  Engine& engine_;
};

}  // namespace

// Moves the clock from tick to tick, so each stream sees its own due time in nowUs. With a
// 480-frame period started at 0, advance(25000) ticks at 10000 and 20000 and ends at 25000. A
// period must last at least 1 us, or the loop would not get past its tick.
void Engine::advance(uint64_t us) {
  const uint64_t target = nowUs + us;
  for (uint64_t at = nextTick(); at <= target; at = nextTick()) {
    nowUs = at;
    for (Client* c : std::vector<Client*>(clients)) {
      if (c->started && c->nextTickUs == at) c->tick();
    }
  }
  nowUs = target;
}

uint64_t Engine::nextTick() const {
  uint64_t at = UINT64_MAX;
  for (const Client* c : clients) {
    if (c->started) at = std::min(at, c->nextTickUs);
  }
  return at;
}

void Engine::setDefault(int endpoint) {
  defaultEndpoint = endpoint;
  // As the system does, on a thread of its own; the device only notes it and signals.
  if (listener) {
    // Called on the caller's own thread after defaultEndpoint has changed, so a listener that asks
    // at once gets the new endpoint. Streams already open are left as they are.
    listener->OnDefaultDeviceChanged(
        eRender, eConsole, endpoint >= 0 ? endpoints[size_t(endpoint)].id.c_str() : nullptr);
  }
}

void Engine::markKnock() {
  QueryPerformanceCounter(&knockAt_);
  awaitingFirst_ = true;
  firstSampleUs = -1;
}

// Only the first write after markKnock() is timed; until it comes firstSampleUs stays -1.
void Engine::noteWrite() {
  ++writes;
  if (awaitingFirst_) {
    LARGE_INTEGER frequency{};
    QueryPerformanceFrequency(&frequency);
    firstSampleUs = realUs() - double(knockAt_.QuadPart) * 1e6 / double(frequency.QuadPart);
    awaitingFirst_ = false;
  }
}

HRESULT FakeEndpoints::enumerator(winapi::ComPtr<IMMDeviceEnumerator>& out) {
  out.reset(new Enumerator(engine_));
  return S_OK;
}

Client::Client(Engine& engine, int endpoint) : engine_(engine), endpoint_(endpoint) {
  engine_.clients.push_back(this);
  beginSegment();
}

Client::~Client() {
  engine_.clients.erase(std::find(engine_.clients.begin(), engine_.clients.end(), this));
}

// The segment is kept as an index, since the vector may move its elements when another stream adds
// one.
void Client::beginSegment() {
  segment_ = engine_.segments.size();
  engine_.segments.push_back(Segment{endpoint_});
}

void Client::tick() {
  Segment& s = segment();
  // Depth is judged before this tick drains the queue, and not once the last frame of the sound is
  // written, when running empty is expected.
  if (s.frames > 0 && s.end() < engine_.soundFrames) {  // more of the sound to come
    engine_.minDepth = std::min(engine_.minDepth, queued);
    if (queued < periodFrames) ++engine_.dryTicks;
  }
  // A short queue is played out as far as it goes: 300 queued with a period of 480 adds 300 to
  // heard and leaves 0.
  const uint32_t n = std::min(queued, periodFrames);
  queued -= n;
  s.heard += n;
  nextTickUs += framesToUs(periodFrames);
  if (event_) SetEvent(event_);
}

HRESULT Client::take(const int16_t* samples, UINT32 frames) {
  if (frames > bufferFrames - queued) return AUDCLNT_E_BUFFER_SIZE_ERROR;
  // An empty write neither begins a segment nor counts as the first write after a knock.
  if (frames == 0) return S_OK;
  Segment& s = segment();
  const size_t first = frameOf(samples);
  if (s.frames == 0) {
    s.first = first;
    s.startWrite = engine_.writes;
  } else if (first != s.end()) {
    // end() counts frames and does not follow a jump. After 0 to 479, a write from 960 is one gap,
    // and the next from 1440 is another, as end() is then 960.
    ++s.gaps;
  }
  for (UINT32 i = 1; i < frames; ++i) {
    if (frameOf(samples + size_t{i} * kChannels) != first + i) ++s.gaps;
  }
  s.frames += frames;
  queued += frames;
  engine_.noteWrite();
  return S_OK;
}

HRESULT Client::usable() const {
  if (invalidated) return AUDCLNT_E_DEVICE_INVALIDATED;
  return initialized_ ? S_OK : AUDCLNT_E_NOT_INITIALIZED;
}

HRESULT Client::QueryInterface(REFIID iid, void** object) {
  // IAudioClient3 is refused where the endpoint lacks it, which leaves the caller Initialize() as
  // its way to open the stream.
  if (iid == __uuidof(IUnknown) || iid == __uuidof(IAudioClient) ||
      iid == __uuidof(IAudioClient2) || (iid == __uuidof(IAudioClient3) && endpoint().client3)) {
    AddRef();
    *object = static_cast<IAudioClient3*>(this);
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

HRESULT Client::Initialize(AUDCLNT_SHAREMODE, DWORD flags, REFERENCE_TIME duration,
                           REFERENCE_TIME, const WAVEFORMATEX* format, LPCGUID) {
  if (initialized_) return AUDCLNT_E_ALREADY_INITIALIZED;
  if (!isMixFormat(format) && !(flags & AUDCLNT_STREAMFLAGS_AUTOCONVERTPCM)) {
    return AUDCLNT_E_UNSUPPORTED_FORMAT;
  }
  periodFrames = endpoint().periodFrames;
  // The duration is in units of 100 ns: 200000 is 20 ms, or 960 frames. Shorter requests are
  // raised to two periods.
  bufferFrames = std::max<uint32_t>(uint32_t(uint64_t(duration) * kRate / 10000000),
                                    2 * periodFrames);
  initialized_ = true;
  return S_OK;
}

HRESULT Client::GetSharedModeEnginePeriod(const WAVEFORMATEX* format, UINT32* standard,
                                          UINT32* fundamental, UINT32* smallest,
                                          UINT32* largest) {
  if (!isMixFormat(format)) return AUDCLNT_E_UNSUPPORTED_FORMAT;
  *standard = kRate / 100;
  *fundamental = *smallest = endpoint().periodFrames;
  *largest = kRate / 100;
  return S_OK;
}

HRESULT Client::InitializeSharedAudioStream(DWORD, UINT32 period, const WAVEFORMATEX* format,
                                            LPCGUID) {
  if (initialized_) return AUDCLNT_E_ALREADY_INITIALIZED;
  if (!isMixFormat(format)) return AUDCLNT_E_UNSUPPORTED_FORMAT;
  // Taken as given, without a check against the range GetSharedModeEnginePeriod() reports.
  periodFrames = period;
  bufferFrames = 2 * period;  // a low-latency stream: two periods of room
  lowLatency = true;
  initialized_ = true;
  return S_OK;
}

HRESULT Client::GetBufferSize(UINT32* frames) {
  if (const HRESULT hr = usable(); FAILED(hr)) return hr;
  *frames = bufferFrames;
  return S_OK;
}

HRESULT Client::GetCurrentPadding(UINT32* frames) {
  if (const HRESULT hr = usable(); FAILED(hr)) return hr;
  *frames = queued;
  return S_OK;
}

HRESULT Client::Start() {
  if (const HRESULT hr = usable(); FAILED(hr)) return hr;
  if (started) return AUDCLNT_E_NOT_STOPPED;
  started = true;
  // The first tick comes a full period after every start, also after a stop in the middle of a
  // period.
  nextTickUs = engine_.nowUs + framesToUs(periodFrames);
  return S_OK;
}

HRESULT Client::Stop() {
  if (const HRESULT hr = usable(); FAILED(hr)) return hr;
  // The queue is kept, so a later Start() goes on with it; only Reset() drops it.
  started = false;
  return S_OK;
}

HRESULT Client::Reset() {
  if (const HRESULT hr = usable(); FAILED(hr)) return hr;
  if (started) return AUDCLNT_E_NOT_STOPPED;
  queued = 0;
  // Dropped frames stay in the old segment as written but not heard. A segment without frames is
  // used again, so repeated resets add no empty ones.
  if (segment().frames > 0) beginSegment();
  return S_OK;
}

HRESULT Client::SetEventHandle(HANDLE event) {
  if (const HRESULT hr = usable(); FAILED(hr)) return hr;
  event_ = event;
  return S_OK;
}

HRESULT Client::GetService(REFIID iid, void** object) {
  *object = nullptr;
  if (const HRESULT hr = usable(); FAILED(hr)) return hr;
  if (iid != __uuidof(IAudioRenderClient)) return E_NOINTERFACE;
  *object = static_cast<IAudioRenderClient*>(new Render(this));
  return S_OK;
}

}  // namespace fake
