// The knock's output device through WASAPI shared mode (WasapiStream), event-driven:
// samples are written into the stream's buffer as it has room, on each of its events; a
// knock stops and resets the stream. The owner's event is the stream's, and is signalled
// too when the system's default output changes (DefaultOutput) and when the stream's
// session is disconnected.
//
// The endpoints (the enumerator, and COM behind it) are the device's for its life: opened
// at the first opening, on the thread that opens and closes the device and destroys it.
// Each opening takes the default output the system has then. What the stream holds is kept
// (StreamBacklog), so a reopening (another output, a stream that died) writes first on the
// new stream what the old one had not played yet, on the new stream's own events: serve()
// plays it on whether the player has more to write or not.
#pragma once

#include <windows.h>
#include <audioclient.h>

#include <memory>
#include <string>
#include <vector>

#include "audio_endpoints.h"
#include "com_ptr.h"
#include "default_output.h"
#include "one_thread.h"
#include "output_device.h"
#include "stream_backlog.h"
#include "wasapi_stream.h"

namespace sound::win32 {

class WasapiDevice final : public OutputDevice {
 public:
  // smallestPeriod: ask for the engine's smallest period where it offers one.
  explicit WasapiDevice(HANDLE event, std::unique_ptr<AudioEndpoints> endpoints =
                                          std::make_unique<SystemAudioEndpoints>(),
                        bool smallestPeriod = false);
  WasapiDevice(const WasapiDevice&) = delete;
  WasapiDevice& operator=(const WasapiDevice&) = delete;
  ~WasapiDevice();

  bool open(const sound::PcmFormat& format) override;
  void cut() override;
  std::optional<size_t> write(const int16_t* samples, size_t frames) override;
  bool serve() override;
  bool playing() override;
  void close() override;
  bool reopen() override;
  bool outputChanged() override { return output_.changed(); }

  // Why the last opening failed (S_OK after one that worked).
  HRESULT openResult() const { return openResult_; }
  // The stream open now runs at the engine's smallest period (IAudioClient3).
  bool lowLatency() const { return stream_.lowLatency(); }
  uint32_t bufferFrames() const { return stream_.bufferFrames(); }

 private:
  HRESULT openStream(const sound::PcmFormat& format);
  // Opens a stream on the default output; closed (what was carried dropped) when it fails.
  bool openAnew(const sound::PcmFormat& format);
  // Writes n frames into the stream's buffer, which has room for them.
  bool put(const int16_t* samples, UINT32 n);
  void closeStream();

  HANDLE event_;
  const bool smallestPeriod_;
  winapi::OneThread thread_;
  DefaultOutput output_;  // outlives the stream, whose objects come from its enumerator
  std::vector<std::wstring> enginePeriodRefused_;  // endpoints that refused their smallest
  WasapiStream stream_;
  sound::PcmFormat format_;
  uint32_t lastPadding_ = 0;  // frames queued when last asked
  sound::StreamBacklog backlog_;
  HRESULT openResult_ = S_OK;
};

}  // namespace sound::win32
