// The knock's output device through WASAPI shared mode, event-driven: with IAudioClient3 at
// the engine's smallest period where the engine takes the sound's format as it is, else a
// plain shared stream that converts the sound's 16-bit PCM to the engine's format itself
// (AUTOCONVERTPCM). Samples are written into the stream's buffer as it has room, on each of
// its events; a knock stops and resets the stream. The owner's event is the stream's.
#pragma once

#include <windows.h>

#include "output_device.h"

struct IAudioClient;
struct IAudioRenderClient;

namespace sound::win32 {

class WasapiDevice final : public OutputDevice {
 public:
  explicit WasapiDevice(HANDLE event) : event_(event) {}
  WasapiDevice(const WasapiDevice&) = delete;
  WasapiDevice& operator=(const WasapiDevice&) = delete;
  ~WasapiDevice() { close(); }

  bool open(const sound::PcmFormat& format) override;
  void cut() override;
  std::optional<size_t> write(const int16_t* samples, size_t frames) override;
  bool playing() override;
  void close() override;

 private:
  bool initialize(const sound::PcmFormat& format);

  HANDLE event_;
  DWORD comThread_ = 0;  // the thread that initialised COM for the stream, while it is open
  IAudioClient* client_ = nullptr;
  IAudioRenderClient* render_ = nullptr;
  sound::PcmFormat format_;
  uint32_t bufferFrames_ = 0;
  bool started_ = false;
};

}  // namespace sound::win32
