// The one place that decides which output device plays the knock. On Windows waveOut is a
// wrapper over the shared-mode audio engine (WASAPI) that adds buffering of its own, so
// WASAPI itself is the quicker way to the speaker there. Under Wine it is the other way
// round: its waveOut is measured quicker than its WASAPI (whose samples reach the device
// later, kept stopped or released), so waveOut is the device under Wine, and wherever WASAPI
// fails to start. Wine is told by ntdll's wine_get_version export.
//
// The same place decides how long the device stays open after a sound. Under Wine an open
// stream, playing or stopped, keeps its share of silence queued ahead in ALSA, and the next
// sound is heard behind it: a device kept open is heard ~55 ms later than one opened
// afresh, which costs a few milliseconds. So under Wine the device is closed as soon as the
// sound has ended; elsewhere it stays open for the player's grace period, so that knocks in
// quick succession never wait for it to open.
// SANDALBY_SOUND_DEVICE=wasapi (or waveout) overrides the choice, for the tests of both: that
// device alone, with no other to fall back on.
#pragma once

#include <windows.h>

#include <cstdint>

#include "output_device.h"
#include "wasapi_device.h"
#include "wave_out_device.h"

namespace sound::win32 {

enum class DeviceKind { Wasapi, WaveOut };

struct DeviceChoice {
  DeviceKind kind;
  bool fallBack;     // to waveOut, when WASAPI does not start
  uint64_t graceMs;  // open after the sound has ended
};

// The device to try first in this process.
DeviceChoice preferredDevice();

class SystemOutputDevice final : public OutputDevice {
 public:
  // `event` is signalled whenever the device needs the sound thread.
  explicit SystemOutputDevice(HANDLE event, DeviceChoice choice = preferredDevice())
      : wasapi_(event),
        waveOut_(event),
        useWasapi_(choice.kind == DeviceKind::Wasapi),
        fallBack_(choice.fallBack),
        graceMs_(choice.graceMs) {}

  bool open(const sound::PcmFormat& format) override;
  void cut() override { active().cut(); }
  std::optional<size_t> write(const int16_t* samples, size_t frames) override {
    return active().write(samples, frames);
  }
  bool playing() override { return active().playing(); }
  void close() override { active().close(); }
  uint64_t graceMs() const { return graceMs_; }

 private:
  OutputDevice& active() {
    return useWasapi_ ? static_cast<OutputDevice&>(wasapi_) : static_cast<OutputDevice&>(waveOut_);
  }

  WasapiDevice wasapi_;
  WaveOutDevice waveOut_;
  bool useWasapi_;
  bool fallBack_;
  uint64_t graceMs_;
};

}  // namespace sound::win32
