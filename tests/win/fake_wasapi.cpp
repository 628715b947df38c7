/*
 * Simulates sound output on a clock that moves only in Engine::advance, which steps nowUs from
 * tick to tick; each Client::tick takes up to a period off that stream's queue and signals its
 * event. Samples arrive through Render, which lends a scratch buffer and passes it to
 * Client::take, where every frame is turned back into its position in the sound and entered in the
 * stream's Segment. All the objects share one Engine by reference, so it must outlive them.
 * Notifications run on a second thread while the caller waits, and the shared state has no lock.
 */
#include "fake_wasapi.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "win32_handle.h"

namespace fake {
namespace {

// The extensible form's sample types (ksmedia.h's KSDATAFORMAT_SUBTYPE_*).
constexpr GUID kPcmSubtype = {0x00000001, 0x0000, 0x0010,
                              {0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};
constexpr GUID kFloatSubtype = {0x00000003, 0x0000, 0x0010,
                                {0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};

// A format the fake reads: PCM 16-bit or float 32-bit, plain or extensible.
struct Read {
  // The other fields count only when this is set: a rejected format may leave them filled in or at
  // their defaults.
  bool ok = false;
  bool isFloat = false;
  uint16_t channels = 0;
  uint32_t rate = 0;
};

// Reduces the plain and extensible forms to the same few fields, so that later comparisons need
// not care which was passed. An extensible format of another subtype keeps its tag, matches
// neither known type and comes back with ok false.
Read readFormat(const WAVEFORMATEX* f) {
  Read r;
  if (!f) return r;
  WORD tag = f->wFormatTag;
  if (tag == WAVE_FORMAT_EXTENSIBLE) {
    // Must come before the cast: the fields past WAVEFORMATEX exist only if cbSize covers them.
    if (f->cbSize < sizeof(WAVEFORMATEXTENSIBLE) - sizeof(WAVEFORMATEX)) return r;
    const auto* x = reinterpret_cast<const WAVEFORMATEXTENSIBLE*>(f);
    if (x->SubFormat == kPcmSubtype) tag = WAVE_FORMAT_PCM;
    else if (x->SubFormat == kFloatSubtype) tag = WAVE_FORMAT_IEEE_FLOAT;
  }
  r.isFloat = tag == WAVE_FORMAT_IEEE_FLOAT;
  const bool known = (tag == WAVE_FORMAT_PCM && f->wBitsPerSample == 16) ||
                     (r.isFloat && f->wBitsPerSample == 32);
  // The block size must agree with the rest, since take() steps through the data by channels and
  // sample size: stereo float needs 2 * 32 / 8 = 8.
  r.ok = known && f->nChannels >= 1 && f->nSamplesPerSec > 0 &&
         f->nBlockAlign == f->nChannels * f->wBitsPerSample / 8;
  r.channels = f->nChannels;
  r.rate = f->nSamplesPerSec;
  return r;
}

// Multiplies first to keep precision, then drops the fraction: 480 frames give 10000, 128 give
// 2666.
uint64_t framesToUs(uint64_t frames) { return frames * 1000000 / kRate; }

// The performance counter's time, the same base as markKnock()'s, and unrelated to the simulated
// nowUs.
double realUs() {
  LARGE_INTEGER now{}, frequency{};
  QueryPerformanceCounter(&now);
  QueryPerformanceFrequency(&frequency);
  return double(now.QuadPart) * 1e6 / double(frequency.QuadPart);
}

// Holds a reference to its stream, so the Client it writes to lives at least as long as the
// control does.
class SessionControl final : public Counted<IAudioSessionControl> {
 public:
  explicit SessionControl(Client* client) : client_(client) { client_->AddRef(); }
  ~SessionControl() override { client_->Release(); }
  HRESULT STDMETHODCALLTYPE GetState(AudioSessionState*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetDisplayName(LPWSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetDisplayName(LPCWSTR, LPCGUID) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIconPath(LPWSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetIconPath(LPCWSTR, LPCGUID) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetGroupingParam(GUID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetGroupingParam(LPCGUID, LPCGUID) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE RegisterAudioSessionNotification(
      IAudioSessionEvents* events) override {
    if (!events) return E_POINTER;
    // A stream has room for one listener; a new registration takes the place of the former.
    if (client_->sessionEvents) client_->sessionEvents->Release();
    events->AddRef();  // as the system does: it holds what it will call
    client_->sessionEvents = events;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE UnregisterAudioSessionNotification(
      IAudioSessionEvents* events) override {
    if (!events || events != client_->sessionEvents) return E_INVALIDARG;
    client_->sessionEvents = nullptr;
    events->Release();
    return S_OK;
  }

 private:
  Client* client_;
};

class Render final : public Counted<IAudioRenderClient> {
 public:
  Render(Client* client, Engine& engine) : client_(client), engine_(engine) {
    client_->AddRef();
  }
  ~Render() override { client_->Release(); }
  HRESULT STDMETHODCALLTYPE GetBuffer(UINT32 frames, BYTE** data) override {
    *data = nullptr;
    // Runs before the checks below, so a stream that the hook invalidates fails in this very call.
    // Without a GetCurrentPadding since the last GetBuffer the hook stays armed.
    if (client_->paddingAsked && engine_.betweenPaddingAndBuffer) {
      Engine::onAnotherThread(std::exchange(engine_.betweenPaddingAndBuffer, nullptr));
    }
    client_->paddingAsked = false;
    if (client_->invalidated) return AUDCLNT_E_DEVICE_INVALIDATED;
    // The subtraction can't wrap, because take() never lets queued pass bufferFrames. With 960
    // frames of room and 480 queued, up to 480 may be asked for.
    if (frames > client_->bufferFrames - client_->queued) return AUDCLNT_E_BUFFER_TOO_LARGE;
    const size_t bytes = size_t{frames} * client_->channels * (client_->isFloat ? 4 : 2);
    // Zeroed each time, so that a frame left unwritten can't pass for the data of an earlier
    // write. The pointer handed out is good only until the next GetBuffer, which may reallocate.
    scratch_.assign(bytes, 0);
    *data = scratch_.data();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE ReleaseBuffer(UINT32 frames, DWORD) override {
    if (client_->invalidated) return AUDCLNT_E_DEVICE_INVALIDATED;
    return client_->take(scratch_.data(), frames);
  }

 private:
  Client* client_;
  Engine& engine_;
  std::vector<BYTE> scratch_;
};

class Device final : public Counted<IMMDevice> {
 public:
  Device(Engine& engine, int endpoint) : engine_(engine), endpoint_(endpoint) {}
  HRESULT STDMETHODCALLTYPE Activate(REFIID iid, DWORD, PROPVARIANT*, void** object) override {
    *object = nullptr;
    if (iid != __uuidof(IAudioClient)) return E_NOINTERFACE;
    // Counts down only on requests for IAudioClient: with failingOpens at 2, two of them return
    // openFailure and the third gets a stream.
    if (engine_.failingOpens > 0) {
      --engine_.failingOpens;
      return engine_.openFailure;
    }
    *object = static_cast<IAudioClient*>(new Client(engine_, endpoint_));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE OpenPropertyStore(DWORD, IPropertyStore**) override {
    return E_NOTIMPL;
  }
  // The string, with its terminator, is the caller's to free with CoTaskMemFree.
  HRESULT STDMETHODCALLTYPE GetId(LPWSTR* id) override {
    const std::wstring& name = engine_.endpoints[size_t(endpoint_)].id;
    const size_t bytes = (name.size() + 1) * sizeof(wchar_t);
    *id = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
    if (!*id) return E_OUTOFMEMORY;
    std::memcpy(*id, name.c_str(), bytes);
    return S_OK;
  }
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
    // No reference is taken: the caller keeps the listener alive until it unregisters it. A second
    // registration replaces the first.
    engine_.listener = client;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE UnregisterEndpointNotificationCallback(
      IMMNotificationClient* client) override {
    // Unregistering a listener that was already replaced leaves the newer one in place.
    if (engine_.listener == client) engine_.listener = nullptr;
    return S_OK;
  }

 private:
  Engine& engine_;
};

DWORD WINAPI runCall(void* call) {
  (*static_cast<const std::function<void()>*>(call))();
  return 0;
}

}  // namespace

void Engine::onAnotherThread(const std::function<void()>& call) {
  winapi::UniqueKernelHandle thread(CreateThread(
      nullptr, 0, runCall, const_cast<std::function<void()>*>(&call), 0, nullptr));
  // With no thread to be had the call still runs, on the caller's own thread, rather than being
  // lost.
  if (!thread) {
    call();
    return;
  }
  // The wait keeps `call` and whatever it captured by reference alive, and stops this thread from
  // touching the Engine meanwhile. The callback must therefore not wait for anything this thread
  // holds.
  WaitForSingleObject(thread.get(), INFINITE);
}

void Engine::advance(uint64_t us) {
  const uint64_t target = nowUs + us;
  // Ticks due exactly at the target are included. A stream of 480-frame periods started at 0 and
  // advanced by 25000 ticks at 10000 and 20000, and the clock ends at 25000. Each tick must move
  // nextTickUs forward, or the loop would not end.
  for (uint64_t at = nextTick(); at <= target; at = nextTick()) {
    nowUs = at;
    // Walks a copy, because making or destroying a Client changes the list itself.
    for (Client* c : std::vector<Client*>(clients)) {
      if (c->ticking() && c->nextTickUs == at) c->tick();
    }
  }
  nowUs = target;
}

// UINT64_MAX for no ticking stream lies past any ordinary target, which ends the loop in
// advance().
uint64_t Engine::nextTick() const {
  uint64_t at = UINT64_MAX;
  for (const Client* c : clients) {
    if (c->ticking()) at = std::min(at, c->nextTickUs);
  }
  return at;
}

void Engine::setDefault(int endpoint) {
  // Set before anyone is told, so a listener that asks for the default endpoint from its callback
  // gets the new one.
  defaultEndpoint = endpoint;
  IMMNotificationClient* const to = listener;
  if (!to) return;
  const wchar_t* id = endpoint >= 0 ? endpoints[size_t(endpoint)].id.c_str() : nullptr;
  onAnotherThread([&] {
    // The system tells each role; the console's is the one the user sets.
    to->OnDefaultDeviceChanged(eRender, eMultimedia, id);
    to->OnDefaultDeviceChanged(eRender, eConsole, id);
  });
}

void Engine::invalidate(int endpoint) {
  for (Client* c : clients) {
    // The flag alone silences the stream: ticking() and usable() both read it. Queued frames stay
    // unheard, and no method here clears it, so the program has to open another stream.
    if (c->endpointIndex() == endpoint) c->invalidated = true;
  }
}

void Engine::disconnect(int endpoint, AudioSessionDisconnectReason reason) {
  // Comes first, so that calls made from the callback already fail.
  invalidate(endpoint);
  std::vector<IAudioSessionEvents*> told;
  for (Client* c : clients) {
    if (c->endpointIndex() == endpoint && c->sessionEvents) {
      // Every listener is collected and referenced before the first is told, since a handler may
      // unregister or let its stream go, which would change the list and drop the stream's own
      // reference.
      c->sessionEvents->AddRef();
      told.push_back(c->sessionEvents);
    }
  }
  onAnotherThread([&] {
    for (IAudioSessionEvents* e : told) {
      e->OnSessionDisconnected(reason);
      e->Release();
    }
  });
}

void Engine::markKnock() {
  QueryPerformanceCounter(&knockAt_);
  awaitingFirst_ = true;
  // Stays -1 until a write arrives, which tells "nothing written yet" from a measured time.
  firstSampleUs = -1;
}

void Engine::noteWrite(double atUs) {
  ++writes;
  if (awaitingFirst_) {
    LARGE_INTEGER frequency{};
    QueryPerformanceFrequency(&frequency);
    // Counter ticks become microseconds: at a frequency of 10000000, a mark at 50000000 is 5000000
    // us, so a write at 5002500 gives 2500.
    firstSampleUs = atUs - double(knockAt_.QuadPart) * 1e6 / double(frequency.QuadPart);
    awaitingFirst_ = false;
  }
}

HRESULT FakeEndpoints::enumerator(winapi::ComPtr<IMMDeviceEnumerator>& out) {
  out.attach(new Enumerator(engine_));
  return S_OK;
}

Client::Client(Engine& engine, int endpoint) : engine_(engine), endpoint_(endpoint) {
  engine_.clients.push_back(this);
  // Opens an empty segment at once, so segment() has a valid index before anything is written.
  beginSegment();
}

Client::~Client() {
  if (sessionEvents) sessionEvents->Release();
  // Only the stream leaves the Engine; its segments stay for the probe to read.
  engine_.clients.erase(std::find(engine_.clients.begin(), engine_.clients.end(), this));
}

void Client::beginSegment() {
  // Kept as an index, since the vector may move its elements as it grows.
  segment_ = engine_.segments.size();
  engine_.segments.push_back(Segment{endpoint_});
}

void Client::tick() {
  Segment& s = segment();
  // Judged before the period is taken, and only between the first write and the sound's last
  // frame, so the final drain doesn't count as running dry. With 200 frames queued and a period of
  // 480, minDepth falls to 200 at most, dryTicks goes up by one and 200 frames are heard.
  if (s.frames > 0 && s.end() < engine_.soundFrames) {  // more of the sound to come
    engine_.minDepth = std::min(engine_.minDepth, queued);
    if (queued < periodFrames) ++engine_.dryTicks;
  }
  const uint32_t n = std::min(queued, periodFrames);
  queued -= n;
  s.heard += n;
  nextTickUs += framesToUs(periodFrames);
  // Signalled even when nothing was queued, so a program waiting on the event still wakes to write
  // more.
  if (event_) SetEvent(event_);
}

HRESULT Client::take(const BYTE* data, UINT32 frames) {
  const double releasedUs = realUs();  // the samples are the engine's now; the checks are ours
  if (frames > bufferFrames - queued) return AUDCLNT_E_BUFFER_SIZE_ERROR;
  if (frames == 0) return S_OK;
  // Frame i's sound position, read from its first two channels in the stream's type.
  const auto sample = [&](size_t i, size_t channel) -> int16_t {
    const size_t at = i * channels + std::min<size_t>(channel, channels - 1u);
    if (!isFloat) {
      int16_t v;
      std::memcpy(&v, data + at * 2, 2);
      return v;
    }
    float v;
    std::memcpy(&v, data + at * 4, 4);
    // Undoes a scaling by 1 / 32768; rounding rather than truncating keeps a slightly inexact
    // sample from landing one position off.
    return static_cast<int16_t>(std::lround(v * 32768.0f));
  };
  // Left 1005 and right 1001 give 1 * 30000 + 5, frame 30005.
  const auto frameAt = [&](size_t i) { return frameOf(sample(i, 0), sample(i, 1)); };
  Segment& s = segment();
  const size_t first = frameAt(0);
  // The first write sets where the segment starts, which need not be 0: a stream opened in
  // mid-sound starts at the frame it was given. startWrite is read before noteWrite() adds this
  // write, so it is the number of writes before it.
  if (s.frames == 0) {
    s.first = first;
    s.startWrite = engine_.writes;
    s.startUs = engine_.nowUs;
  } else if (first != s.end()) {
    // end() counts the frames given, so after one jump later writes that carry on from it are
    // counted too. Zero means unbroken; a larger number is not the number of jumps.
    ++s.gaps;
  }
  for (UINT32 i = 1; i < frames; ++i) {
    if (frameAt(i) != first + i) ++s.gaps;
  }
  s.frames += frames;
  queued += frames;
  engine_.noteWrite(releasedUs);
  return S_OK;
}

HRESULT Client::usable() const {
  // Checked first, so a dead stream reports the lost device even if it was never initialized.
  if (invalidated) return AUDCLNT_E_DEVICE_INVALIDATED;
  return initialized_ ? S_OK : AUDCLNT_E_NOT_INITIALIZED;
}

bool Client::isMixFormat(const WAVEFORMATEX* f) const {
  const Read r = readFormat(f);
  const MixFormat& mix = endpoint().mix;
  return r.ok && r.isFloat == mix.isFloat && r.channels == mix.channels && r.rate == mix.rate;
}

void Client::takeFormat(const WAVEFORMATEX* f) {
  const Read r = readFormat(f);
  channels = r.channels;
  isFloat = r.isFloat;
}

void Client::awkwardMoment(std::function<void()>& call) {
  // Emptied before it runs, so the hook fires once even if it leads to another Initialize.
  if (call) Engine::onAnotherThread(std::exchange(call, nullptr));
}

HRESULT Client::QueryInterface(REFIID iid, void** object) {
  if (iid == __uuidof(IUnknown) || iid == __uuidof(IAudioClient) ||
      iid == __uuidof(IAudioClient2) || (iid == __uuidof(IAudioClient3) && endpoint().client3)) {
    // One pointer serves all these interfaces, as each derives from the one before. IAudioClient3
    // is refused where the endpoint lacks it, which sends the program to plain Initialize.
    AddRef();
    *object = static_cast<IAudioClient3*>(this);
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

HRESULT Client::Initialize(AUDCLNT_SHAREMODE, DWORD flags, REFERENCE_TIME duration,
                           REFERENCE_TIME, const WAVEFORMATEX* format, LPCGUID) {
  // Comes before the checks, so a stream invalidated by the hook fails this call.
  awkwardMoment(engine_.duringInitialize);
  if (invalidated) return AUDCLNT_E_DEVICE_INVALIDATED;
  if (initialized_) return AUDCLNT_E_ALREADY_INITIALIZED;
  const Read r = readFormat(format);
  if (!r.ok) return AUDCLNT_E_UNSUPPORTED_FORMAT;
  // Conversion needs both the caller's flag and an endpoint that honours it: 16-bit stereo on a
  // float mix is refused if either is absent.
  const bool converted = (flags & AUDCLNT_STREAMFLAGS_AUTOCONVERTPCM) && endpoint().convertsPcm &&
                         r.channels <= 2;
  if (!isMixFormat(format) && !converted) return AUDCLNT_E_UNSUPPORTED_FORMAT;
  takeFormat(format);
  periodFrames = kRate / 100;  // the engine's default period
  // The duration is in units of 100 ns: 400000 (40 ms) gives 1920 frames, while 100000 gives 480
  // and is raised to two periods, 960.
  bufferFrames = std::max<uint32_t>(uint32_t(uint64_t(duration) * kRate / 10000000),
                                    2 * periodFrames);
  initialized_ = true;
  return S_OK;
}

HRESULT Client::IsFormatSupported(AUDCLNT_SHAREMODE, const WAVEFORMATEX* format,
                                  WAVEFORMATEX** closest) {
  if (closest) *closest = nullptr;
  // Conversion is not considered here: a format that Initialize would take only converted still
  // gets S_FALSE and the mix format, which the caller frees.
  if (isMixFormat(format)) return S_OK;
  if (!closest) return AUDCLNT_E_UNSUPPORTED_FORMAT;
  GetMixFormat(closest);
  return S_FALSE;
}

HRESULT Client::GetMixFormat(WAVEFORMATEX** format) {
  *format = nullptr;
  if (invalidated) return AUDCLNT_E_DEVICE_INVALIDATED;
  auto* x = static_cast<WAVEFORMATEXTENSIBLE*>(CoTaskMemAlloc(sizeof(WAVEFORMATEXTENSIBLE)));
  if (!x) return E_OUTOFMEMORY;
  const MixFormat& mix = endpoint().mix;
  *x = {};
  x->Format.wFormatTag = WAVE_FORMAT_EXTENSIBLE;
  x->Format.nChannels = mix.channels;
  x->Format.nSamplesPerSec = mix.rate;
  x->Format.wBitsPerSample = mix.isFloat ? 32 : 16;
  x->Format.nBlockAlign = WORD(mix.channels * x->Format.wBitsPerSample / 8);
  x->Format.nAvgBytesPerSec = mix.rate * x->Format.nBlockAlign;
  x->Format.cbSize = sizeof(WAVEFORMATEXTENSIBLE) - sizeof(WAVEFORMATEX);
  x->Samples.wValidBitsPerSample = x->Format.wBitsPerSample;
  // One bit for each channel with six or two; other counts get a single bit, as for mono.
  x->dwChannelMask = mix.channels == 6 ? 0x3f : mix.channels == 2 ? 0x3 : 0x4;
  x->SubFormat = mix.isFloat ? kFloatSubtype : kPcmSubtype;
  *format = &x->Format;
  return S_OK;
}

HRESULT Client::GetSharedModeEnginePeriod(const WAVEFORMATEX* format, UINT32* standard,
                                          UINT32* fundamental, UINT32* smallest,
                                          UINT32* largest) {
  // Counted before the checks, so refused calls count too.
  ++engine_.engineAsked;
  if (invalidated) return AUDCLNT_E_DEVICE_INVALIDATED;
  if (!isMixFormat(format)) return AUDCLNT_E_UNSUPPORTED_FORMAT;
  if (FAILED(endpoint().enginePeriod)) return endpoint().enginePeriod;
  *standard = kRate / 100;
  *fundamental = *smallest = endpoint().periodFrames;
  *largest = kRate / 100;
  return S_OK;
}

HRESULT Client::InitializeSharedAudioStream(DWORD, UINT32 period, const WAVEFORMATEX* format,
                                            LPCGUID) {
  awkwardMoment(engine_.duringInitialize);
  if (invalidated) return AUDCLNT_E_DEVICE_INVALIDATED;
  if (initialized_) return AUDCLNT_E_ALREADY_INITIALIZED;
  // No conversion on this path: the format must be the engine's own. Nothing is stored until the
  // checks pass, so a refused call leaves the stream open to another try.
  if (!isMixFormat(format)) return AUDCLNT_E_UNSUPPORTED_FORMAT;
  takeFormat(format);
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
  // Arms the hook in Render::GetBuffer, which clears this again.
  paddingAsked = true;
  return S_OK;
}

HRESULT Client::Start() {
  if (const HRESULT hr = usable(); FAILED(hr)) return hr;
  if (started) return AUDCLNT_E_NOT_STOPPED;
  started = true;
  // The first tick comes a full period after the start: started at 5000 with 480 frames, at 15000.
  // Frames kept through a Stop are played on from there.
  nextTickUs = engine_.nowUs + framesToUs(periodFrames);
  return S_OK;
}

HRESULT Client::Stop() {
  if (const HRESULT hr = usable(); FAILED(hr)) return hr;
  started = false;
  return S_OK;
}

HRESULT Client::Reset() {
  if (const HRESULT hr = usable(); FAILED(hr)) return hr;
  if (started) return AUDCLNT_E_NOT_STOPPED;
  queued = 0;
  // An unused segment is kept, so repeated resets add no empty ones. Frames dropped here remain in
  // the old segment as the difference between frames and heard.
  if (segment().frames > 0) beginSegment();
  return S_OK;
}

HRESULT Client::SetEventHandle(HANDLE event) {
  if (const HRESULT hr = usable(); FAILED(hr)) return hr;
  // Neither duplicated nor closed here: the caller keeps the handle open for as long as the stream
  // may tick.
  event_ = event;
  return S_OK;
}

// Each call makes a new object whose first reference is the caller's, and each Render has a
// scratch buffer of its own.
HRESULT Client::GetService(REFIID iid, void** object) {
  *object = nullptr;
  if (const HRESULT hr = usable(); FAILED(hr)) return hr;
  if (iid == __uuidof(IAudioRenderClient)) {
    *object = static_cast<IAudioRenderClient*>(new Render(this, engine_));
    return S_OK;
  }
  if (iid == __uuidof(IAudioSessionControl)) {
    *object = static_cast<IAudioSessionControl*>(new SessionControl(this));
    return S_OK;
  }
  return E_NOINTERFACE;
}

}  // namespace fake
