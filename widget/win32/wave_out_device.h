// The knock's output device: one waveOut device in the decoded sound's own format, the
// whole sound written as one buffer and restarted per knock by waveOutReset + waveOutWrite
// (splitting the sound into small buffers is slower). When the sound has ended the device
// is closed: an open waveOut device keeps Wine's stream and its timer running, hundreds of
// wake-ups a second, while a closed one sleeps. The next knock opens it again, which costs
// a few milliseconds; under Wine this is still quicker than WASAPI (the benchmark's
// WasapiDevice), whose samples reach the device later whether it is kept stopped or released.
#pragma once

#include <windows.h>
#include <mmsystem.h>

#include <memory>

#include "event_sound_device.h"
#include "win32_handle.h"

namespace merit::win32 {

class WaveOutDevice final : public EventSoundDevice {
 public:
  explicit WaveOutDevice(WhenSilent whenSilent = WhenSilent::Close);
  WaveOutDevice(const WaveOutDevice&) = delete;
  WaveOutDevice& operator=(const WaveOutDevice&) = delete;
  ~WaveOutDevice() override;

  bool prepare(std::shared_ptr<const sound::PcmSound> sound) override;
  bool restart() override;
  void release() override;

  // Signalled by the device (opened, buffer done, closed): call serviceEvent() then.
  HANDLE event() const override { return event_.get(); }
  void serviceEvent() override;

 private:
  bool open();
  // Stops the sound and gives its buffer back; the device stays open.
  void cut();
  void close();

  WhenSilent whenSilent_;
  winapi::UniqueKernelHandle event_;
  HWAVEOUT out_ = nullptr;
  WAVEHDR header_{};
  bool written_ = false;  // header_ is prepared and was written
  std::shared_ptr<const sound::PcmSound> sound_;
};

}  // namespace merit::win32
