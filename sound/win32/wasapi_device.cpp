/*
 * Plays 16-bit samples on the default output by copying them into a shared stream's buffer as room
 * appears. Opening builds the stream in steps, each of which needs the one before: enumerator,
 * default endpoint, client, initialisation, event, render service. Each write asks how much is
 * still queued, fills the rest and keeps a copy of what it wrote. A reopening takes the unplayed
 * tail of that copy, builds a new stream and leaves the tail to be queued before new samples. A
 * write that returns no value means the stream is closed or failed; zero means it took none of the
 * caller's frames.
 */
#include "wasapi_device.h"

#include <algorithm>
#include <cstring>

#include "pcm16_format.h"

namespace sound::win32 {
namespace {

constexpr REFERENCE_TIME kPlainBuffer = 200 * 10000;  // 200 ms, in 100-ns units

}  // namespace

WasapiDevice::WasapiDevice(HANDLE event, std::unique_ptr<AudioEndpoints> endpoints)
    : event_(event), endpoints_(std::move(endpoints)), watch_(event) {}

WasapiDevice::~WasapiDevice() {
  close();
  // The enumerator holds a bare pointer to watch_, a member, so it must let go before the members
  // are destroyed.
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
    // Success with no object is turned into a failure here, since the lines below call through
    // enumerator_.
    if (!enumerator_) return E_POINTER;
    // Heard from now on, open or not: a change while the device rests still matters to
    // the next knock.
    watched_ = SUCCEEDED(enumerator_->RegisterEndpointNotificationCallback(&watch_));
  }
  // Forgotten before the default output is asked for, not after, so that a change arriving in
  // between is not wiped out.
  watch_.forget();  // this opening takes the default output as it is now
  HRESULT hr = activate(client_);
  if (FAILED(hr)) return hr;
  WAVEFORMATEX wave = pcm16Format(format);
  lowLatency_ = false;
  if (const auto client3 = client_.as<IAudioClient3>()) {
    UINT32 standard = 0, fundamental = 0, smallest = 0, largest = 0;
    // The period query fails where the engine does not take the format, and the && then skips the
    // initialisation. Either failure leads to a fresh client and the plain stream below.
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
  // The event can be set and the buffer measured only once the client is initialised, and an
  // event-driven stream must have its event before Start.
  if (FAILED(hr = client_->SetEventHandle(event_)) ||
      FAILED(hr = client_->GetBufferSize(&frames)) ||
      FAILED(hr = client_->GetService(__uuidof(IAudioRenderClient), render_.putVoid()))) {
    return hr;
  }
  bufferFrames_ = frames;
  return S_OK;
}

bool WasapiDevice::open(const sound::PcmFormat& format) {
  if (client_ && format_ == format) return true;
  close();
  // Kept apart from close(), which leaves openResult_ alone, so the reason for a failure outlives
  // the clean-up of a half-made stream.
  openResult_ = event_ ? openStream(format) : E_HANDLE;
  if (FAILED(openResult_)) {
    close();
    return false;
  }
  format_ = format;
  return true;
}

// Drops what is queued but keeps the stream open for the next sound. Stop comes before Reset,
// which fails on a running stream. lastPadding_ may stay out of date: reopen() limits it by the
// length of written_, now empty.
void WasapiDevice::cut() {
  written_.clear();
  carried_.clear();
  if (!client_) return;
  if (started_) client_->Stop();
  client_->Reset();
  started_ = false;
}

bool WasapiDevice::put(const int16_t* samples, UINT32 n) {
  BYTE* data = nullptr;
  const size_t count = size_t{n} * format_.channels;
  if (FAILED(render_->GetBuffer(n, &data))) return false;
  std::memcpy(data, samples, count * sizeof(int16_t));
  if (FAILED(render_->ReleaseBuffer(n, 0))) return false;
  // Started only after the first samples are in the buffer, so the stream does not begin on an
  // empty one.
  if (!started_) {
    if (FAILED(client_->Start())) return false;
    started_ = true;
  }
  lastPadding_ += n;
  written_.insert(written_.end(), samples, samples + count);
  // Counted in samples: a buffer of 480 stereo frames keeps the last 960. No more than that can
  // still be unplayed, so older samples go from the front.
  const size_t keep = size_t{bufferFrames_} * format_.channels;
  if (written_.size() > keep) {
    written_.erase(written_.begin(), written_.end() - static_cast<ptrdiff_t>(keep));
  }
  return true;
}

std::optional<size_t> WasapiDevice::write(const int16_t* samples, size_t frames) {
  if (!client_) return std::nullopt;
  UINT32 padding = 0;
  if (FAILED(client_->GetCurrentPadding(&padding))) return std::nullopt;
  // The clamp keeps the unsigned subtraction below from wrapping round.
  lastPadding_ = padding = std::min(padding, bufferFrames_);
  UINT32 room = bufferFrames_ - padding;
  if (!carried_.empty()) {  // first what the stream before this one had not played
    const UINT32 n = static_cast<UINT32>(
        std::min<size_t>(room, carried_.size() / format_.channels));
    if (n > 0) {
      if (!put(carried_.data(), n)) return std::nullopt;
      carried_.erase(carried_.begin(),
                     carried_.begin() + static_cast<ptrdiff_t>(size_t{n} * format_.channels));
      room -= n;
    }
    // New samples wait until the carried ones are all queued, or they would be heard out of order.
    // With room for 100 frames and 150 carried, 100 are queued, 50 stay and the caller is told 0.
    if (!carried_.empty()) return 0;
  }
  const UINT32 n = static_cast<UINT32>(std::min<size_t>(frames, room));
  if (n > 0 && !put(samples, n)) return std::nullopt;
  return n;
}

bool WasapiDevice::playing() {
  UINT32 padding = 0;
  // Carried samples count as playing even before the new stream starts. started_ is true only
  // while client_ exists, so it guards the call.
  return !carried_.empty() ||
         (started_ && SUCCEEDED(client_->GetCurrentPadding(&padding)) && padding > 0);
}

bool WasapiDevice::reopen() {
  const sound::PcmFormat format = format_;
  // What the stream had not played yet: as it says, or (invalidated) as it last said.
  UINT32 padding = lastPadding_;
  // A failed call may have changed padding, so the last known value is put back.
  if (client_ && FAILED(client_->GetCurrentPadding(&padding))) padding = lastPadding_;
  const size_t channels = format.channels;
  // Limited by what was really written: 300 frames queued but 200 in the copy gives 200. With no
  // format there are no channels, and the division is skipped.
  const size_t unheard = std::min<size_t>(padding, channels ? written_.size() / channels : 0);
  std::vector<int16_t> carried(written_.end() - static_cast<ptrdiff_t>(unheard * channels),
                               written_.end());
  // Samples still carried from an earlier reopening come after those already queued, which were
  // ahead of them.
  carried.insert(carried.end(), carried_.begin(), carried_.end());
  close();
  if (!open(format)) return false;
  // Set last, because both close() and the close() inside open() empty carried_.
  carried_ = std::move(carried);
  return true;
}

void WasapiDevice::close() {
  if (client_ && started_) client_->Stop();
  started_ = false;
  lowLatency_ = false;
  render_.reset();
  client_.reset();
  format_ = {};
  lastPadding_ = 0;
  written_.clear();
  carried_.clear();
}

}  // namespace sound::win32
