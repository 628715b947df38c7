// The knock's output device through WASAPI shared mode, event-driven: with IAudioClient3 at
// the engine's smallest period where the engine takes the sound's format as it is, else a
// plain shared stream that converts the sound's 16-bit PCM to the engine's format itself
// (AUTOCONVERTPCM). Samples are written into the stream's buffer as it has room, on each of
// its events; a knock stops and resets the stream. The owner's event is the stream's, and
// is signalled too when the system's default output changes.
//
// The endpoints (the enumerator, and COM behind it) are the device's for its life: opened
// at the first opening, on the thread that opens and closes the device and destroys it.
// Each opening takes the default output the system has then. What the stream holds is kept
// in a copy as long as its buffer, so a reopening (another output, a stream invalidated)
// queues again on the new stream what the old one had not played yet.
#pragma once

#include <windows.h>
#include <audioclient.h>

#include <memory>
#include <vector>

#include "audio_endpoints.h"
#include "com_ptr.h"
#include "default_output_watch.h"
#include "output_device.h"

namespace sound::win32 {

class WasapiDevice final : public OutputDevice {
 public:
  explicit WasapiDevice(HANDLE event, std::unique_ptr<AudioEndpoints> endpoints =
                                          std::make_unique<SystemAudioEndpoints>());
  WasapiDevice(const WasapiDevice&) = delete;
  WasapiDevice& operator=(const WasapiDevice&) = delete;
  ~WasapiDevice();

  bool open(const sound::PcmFormat& format) override;
  void cut() override;
  std::optional<size_t> write(const int16_t* samples, size_t frames) override;
  bool playing() override;
  void close() override;
  bool reopen() override;
  bool outputChanged() override { return watched_ && watch_.changed(); }

  // Why the last opening failed (S_OK after one that worked).
  HRESULT openResult() const { return openResult_; }
  // The stream open now runs at the engine's smallest period (IAudioClient3).
  bool lowLatency() const { return lowLatency_; }
  uint32_t bufferFrames() const { return bufferFrames_; }

 private:
  HRESULT openStream(const sound::PcmFormat& format);
  HRESULT activate(winapi::ComPtr<IAudioClient>& client);
  // Writes n frames into the stream's buffer, which has room for them.
  bool put(const int16_t* samples, UINT32 n);

  HANDLE event_;
  std::unique_ptr<AudioEndpoints> endpoints_;  // outlives every COM object below
  winapi::ComPtr<IMMDeviceEnumerator> enumerator_;
  DefaultOutputWatch watch_;
  bool watched_ = false;  // watch_ registered with enumerator_
  winapi::ComPtr<IAudioClient> client_;
  winapi::ComPtr<IAudioRenderClient> render_;
  sound::PcmFormat format_;
  uint32_t bufferFrames_ = 0;
  uint32_t lastPadding_ = 0;      // frames queued when last asked
  std::vector<int16_t> written_;  // the last bufferFrames_ frames written since the cut
  std::vector<int16_t> carried_;  // not yet heard on the stream before the reopening
  bool started_ = false;
  bool lowLatency_ = false;
  HRESULT openResult_ = S_OK;
};

}  // namespace sound::win32
