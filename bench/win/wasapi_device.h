// The knock's output device through WASAPI shared mode, event-driven (Windows Vista and
// later): the sound is converted once to the mix format; each knock stops and resets the
// stream, writes the sound's start and starts it; the rest is fed on each event, and at
// the end the stream is stopped (or, with WhenSilent::Close, the client released: under
// Wine a client once started keeps its timer running until it is released).
#pragma once

#include <windows.h>

#include <memory>
#include <vector>

#include "event_sound_device.h"
#include "win32_handle.h"

struct IAudioClient;
struct IAudioRenderClient;

namespace merit::win32 {

class WasapiDevice final : public EventSoundDevice {
 public:
  explicit WasapiDevice(WhenSilent whenSilent = WhenSilent::Close);
  WasapiDevice(const WasapiDevice&) = delete;
  WasapiDevice& operator=(const WasapiDevice&) = delete;
  ~WasapiDevice() override;

  bool prepare(std::shared_ptr<const sound::PcmSound> sound) override;
  bool restart() override;
  void release() override;
  HANDLE event() const override { return event_.get(); }
  void serviceEvent() override;

 private:
  bool open();
  void close();
  void feed();

  WhenSilent whenSilent_;
  winapi::UniqueKernelHandle event_;
  bool com_ = false;
  IAudioClient* client_ = nullptr;
  IAudioRenderClient* render_ = nullptr;
  uint32_t bufferFrames_ = 0;
  uint32_t frameBytes_ = 0;
  std::shared_ptr<const sound::PcmSound> sound_;
  std::vector<uint8_t> converted_;  // the sound in the mix format
  uint32_t convertedFor_ = 0;       // the mix rate and channels it was made for (packed)
  size_t position_ = 0;             // frames written since the restart
  bool playing_ = false;
};

}  // namespace merit::win32
