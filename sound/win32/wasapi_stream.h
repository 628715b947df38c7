// One WASAPI shared-mode stream on one endpoint, event-driven, for sounds of one format:
// at the engine's smallest period (IAudioClient3) when asked for and the engine takes the
// sound in its own format (its rate; the samples converted here), else a plain shared
// stream with the engine's default period that converts the sound's 16-bit PCM itself
// (AUTOCONVERTPCM), else, where the engine will not convert, a plain stream in the engine's
// format with the samples converted here. Its session's disconnection is heard (it signals
// the event). Made, used and closed on one thread.
#pragma once

#include <windows.h>
#include <audioclient.h>
#include <audiopolicy.h>

#include <cstdint>
#include <functional>
#include <optional>

#include "com_ptr.h"
#include "pcm_stream.h"
#include "session_watch.h"
#include "stream_samples.h"

namespace sound::win32 {

class WasapiStream {
 public:
  // Makes a new client on the endpoint; called again after an initialisation that failed
  // (a client is not initialised twice).
  using Activate = std::function<HRESULT(winapi::ComPtr<IAudioClient>&)>;
  struct Options {
    bool smallestPeriod = false;
    bool enginePeriodRefused = false;  // the endpoint refused it before: not asked again
  };

  WasapiStream() = default;
  WasapiStream(const WasapiStream&) = delete;
  WasapiStream& operator=(const WasapiStream&) = delete;
  ~WasapiStream() { close(); }

  // `freeFormat` frees the engine's mix format. On return, `options.enginePeriodRefused`
  // says whether the engine refused its smallest period this time.
  HRESULT open(const Activate& activate, const std::function<void(void*)>& freeFormat,
               const sound::PcmFormat& format, HANDLE event, Options& options);
  void close();
  bool isOpen() const { return static_cast<bool>(client_); }

  // Frames written and not yet played; nothing once the stream is dead (invalidated, its
  // session disconnected).
  std::optional<uint32_t> padding();
  // Writes `frames` frames, for which the buffer has room, and starts the stream.
  bool write(const int16_t* samples, uint32_t frames);
  // Stops at once and drops what was written.
  void stop();
  bool started() const { return started_; }

  uint32_t bufferFrames() const { return bufferFrames_; }
  bool lowLatency() const { return lowLatency_; }

 private:
  HRESULT initialize(const Activate& activate, const WAVEFORMATEX* mix,
                     const sound::PcmFormat& format, Options& options);
  void watchSession(HANDLE event);

  winapi::ComPtr<IAudioClient> client_;
  winapi::ComPtr<IAudioRenderClient> render_;
  winapi::ComPtr<IAudioSessionControl> session_;
  winapi::ComPtr<SessionWatch> watch_;  // registered with session_
  sound::PcmFormat format_;
  std::optional<sound::StreamSamples> converted_;  // nothing: the sound's 16-bit as it is
  uint32_t bufferFrames_ = 0;
  bool started_ = false;
  bool lowLatency_ = false;
};

}  // namespace sound::win32
